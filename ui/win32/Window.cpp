/*
 * Ties a native window to a C++ object and routes its messages. Creation hands the object's
 * pointer to Windows, and Proc stores it with the window, so that later messages reach the virtual
 * HandleMessage. A derived window handles its own cases first and passes the rest to the base
 * version, which forwards control events to the control objects and dialog keys to the FControl
 * handlers. FControl must therefore be set before the window exists.
 */
#include "ui/win32/Window.h"

#include <commctrl.h>

#include "sntp/os/IdUtf16.h"
#include "ui/ErrorBox.h"
#include "ui/win32/Controls.h"
#include "ui/win32/OSError.h"

TWin32Window::~TWin32Window() {
  if (FHandle == nullptr) return;
  // Unlinks the object first: its derived part is already gone, so the messages DestroyWindow
  // sends must go to DefWindowProcW, not to HandleMessage.
  SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
  DestroyWindow(FHandle);
}

void TWin32Window::CreateTopLevel(TWindowControl& control, const wchar_t* windowClass, HICON icon, DWORD style,
                                  DWORD exStyle, const std::string& caption, HWND owner, HMENU menu) {
  FControl = &control;
  WNDCLASSEXW windowClassRecord{};
  windowClassRecord.cbSize = sizeof windowClassRecord;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // A second window of the same class name finds it registered and keeps the first one's icon.
  if (!GetClassInfoExW(instance, windowClass, &windowClassRecord)) {
    windowClassRecord.lpfnWndProc = Proc;
    windowClassRecord.hInstance = instance;
    windowClassRecord.hIcon = icon;
    windowClassRecord.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClassRecord.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClassRecord.lpszClassName = windowClass;
    RegisterClassExW(&windowClassRecord);
  }
  FHandle = CreateWindowExW(exStyle, windowClass, Utf16(caption).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, owner, menu, instance, this);
  // Without a display to show it on, say so rather than go on with no window.
  if (FHandle == nullptr) RaiseLastOSError();
}

LRESULT CALLBACK TWin32Window::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* const self = static_cast<TWin32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // Set here because messages arrive before CreateWindowExW returns, and their handling already
    // uses FHandle.
    self->FHandle = window;
  }
  auto* const self = reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Covers messages sent before WM_NCCREATE and after the link is cleared.
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

bool TWin32Window::QueryClose() {
  // With no handler set, the answer stays yes.
  bool canClose = true;
  if (FControl->OnCloseQuery) Dispatch([this, &canClose] { FControl->OnCloseQuery(canClose); });
  return canClose;
}

LRESULT TWin32Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // A control sends its handle in lParam and its notification code in the high word. A menu
      // item sends 0 in both, so id 101 reaches MenuCommand while 1 (IDOK) becomes Enter.
      if (lParam != 0) {
        if (TWin32Child* control = TWin32Child::Of(reinterpret_cast<HWND>(lParam))) control->Command(HIWORD(wParam));
      } else if (HIWORD(wParam) == 0) {
        const WORD id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL) {
          const TDialogKey key = id == IDOK ? TDialogKey::Enter : TDialogKey::Escape;
          if (FControl->OnDialogKey) Dispatch([this, key] { FControl->OnDialogKey(key); });
        } else {
          MenuCommand(id);
        }
      }
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (TWin32Child* control = TWin32Child::Of(header->hwndFrom)) return control->Notify(*header);
      break;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (TWin32Child* control = TWin32Child::Of(item->hwndItem)) control->DrawItem(*item);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    // The window's last message. The handle is kept in a local for the default handling, and a
    // null FHandle makes the destructor return early rather than destroy the window twice.
    case WM_NCDESTROY: {
      const HWND window = FHandle;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      FHandle = nullptr;
      return DefWindowProcW(window, message, wParam, lParam);
    }
    default: break;
  }
  return DefWindowProcW(FHandle, message, wParam, lParam);
}
