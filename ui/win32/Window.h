#pragma once
// A top-level window of the program, made from a window class of its own. It passes
// what it hears of its controls on to their objects (WM_COMMAND, WM_NOTIFY,
// WM_DRAWITEM), paints its labels on the window's colour, and forgets its handle when
// the window is gone.

#include <windows.h>

#include <string>

class TWin32Window {
public:
  TWin32Window() = default;
  virtual ~TWin32Window();
  TWin32Window(const TWin32Window&) = delete;
  TWin32Window& operator=(const TWin32Window&) = delete;

  HWND Handle() const { return FHandle; }

protected:
  // Registers the class (once) and makes the window, hidden. Raises the system's error
  // where no window can be made (no display).
  void CreateTopLevel(const wchar_t* windowClass, HICON icon, DWORD style, DWORD exStyle, const std::string& caption,
                      HWND owner, HMENU menu);
  // What the window does with a message; what every window of the program does, unless
  // a window says otherwise.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // A command that comes from no control: a menu item, or IDOK and IDCANCEL, which the
  // dialog keys Enter and Escape give.
  virtual void MenuCommand(WORD) {}

  HWND FHandle = nullptr;

private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
