/*
 * Serves one control with one tooltip window, created at the first non-empty hint and only given
 * new text after that, so Attach has to precede SetHint.
 */
#include "ui/win32/Tooltip.h"

#include "sntp/os/IdUtf16.h"

void TWin32Tooltip::Attach(HWND owner, HWND control) {
  FOwner = owner;
  FControl = control;
}

TOOLINFOW TWin32Tooltip::Tool() {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(FControl);
  tool.uId = reinterpret_cast<UINT_PTR>(FControl);
  // Borrows FHint's buffer: build the struct after FHint is set, and use it before FHint changes
  // again.
  tool.lpszText = FHint.data();
  return tool;
}

void TWin32Tooltip::SetHint(const std::string& hint) {
  FHint = Utf16(hint);
  if (FTooltip == nullptr && FHint.empty()) return;
  TOOLINFOW tool = Tool();
  if (FTooltip != nullptr) {
    SendMessageW(FTooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    return;
  }
  FTooltip =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, FOwner, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(FTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}
