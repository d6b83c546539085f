#pragma once
// A control's tooltip: the hint a handler gives it, shown when the pointer rests on
// the control. The tooltip window is made when the first hint comes, and ends with its
// owner.

#include <windows.h>
#include <commctrl.h>

#include <string>

class TWin32Tooltip {
public:
  TWin32Tooltip() = default;
  TWin32Tooltip(const TWin32Tooltip&) = delete;
  TWin32Tooltip& operator=(const TWin32Tooltip&) = delete;

  // Call once both windows exist: the tooltip, owned by `owner`, will tell of `control`.
  void Attach(HWND owner, HWND control);
  void SetHint(const std::string& hint);
  // Nothing before the first hint.
  HWND Handle() const { return FTooltip; }

private:
  // The control as the tooltip's tool, showing FHint.
  TOOLINFOW Tool();

  HWND FOwner = nullptr;
  HWND FControl = nullptr;
  HWND FTooltip = nullptr;
  std::wstring FHint;
};
