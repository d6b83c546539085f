#pragma once
// A top-level window of the program, made from a window class of its own. It passes
// what it hears of its controls on to their objects (WM_COMMAND, WM_NOTIFY,
// WM_DRAWITEM), paints its labels on the window's colour, and forgets its handle when
// the window is gone.

#include <windows.h>

#include <string>

#include "ui/Controls.h"

class TWin32Window {
public:
  TWin32Window() = default;
  virtual ~TWin32Window();
  TWin32Window(const TWin32Window&) = delete;
  TWin32Window& operator=(const TWin32Window&) = delete;

  HWND Handle() const { return FHandle; }

protected:
  // Registers the class (once) and makes the window, hidden, which reports its events
  // to `control`. Raises the system's error where no window can be made (no display).
  void CreateTopLevel(TWindowControl& control, const wchar_t* windowClass, HICON icon, DWORD style, DWORD exStyle,
                      const std::string& caption, HWND owner, HMENU menu);
  // What the window does with a message; what every window of the program does, unless
  // a window says otherwise.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // A command of a menu item. Enter and Escape, which the dialog manager turns into
  // IDOK and IDCANCEL, go to the window's handlers instead: no menu item may have
  // those ids.
  virtual void MenuCommand(WORD) {}
  // Asks the window's handlers whether it may close.
  bool QueryClose();

  HWND FHandle = nullptr;
  TWindowControl* FControl = nullptr;

private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
