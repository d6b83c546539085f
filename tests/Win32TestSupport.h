#pragma once
// The Win32 windows as start-up makes them, shown, and what a test needs to drive them
// through their controls: keys sent to a field as the keyboard sends them, the message
// queue pumped, and a watcher that answers the modal windows a test opens (message
// boxes, the About window), noting what they showed. A guard fails a test at once when
// a modal window opens that no watcher expects.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/win32/Application.h"

struct ShownWin32Windows {
  explicit ShownWin32Windows(std::uint16_t serverPort = NTPPort);
  ~ShownWin32Windows();
  TWin32Windows Windows;
  TWin32MainWindow& Form1 = Windows.Form1;
  TWin32AboutWindow& frmAbout = Windows.frmAbout;
};

// Handles every waiting message, as the program's loop does.
void PumpMessages();
// Pumps messages until `done` or the time runs out.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000);

std::wstring TextOf(HWND window);

// A key pressed and released in `window`, with the character it types (0 for none).
void PressKey(HWND window, WORD virtualKey, wchar_t character);
// Characters typed one after another.
void Type(HWND window, const std::wstring& characters);

struct SeenModal {
  std::wstring ClassName;
  std::wstring Title;
  std::wstring Text;  // a message box's message
};

// While it lives, closes every modal window of this thread that opens (OK for a
// message box), after running `inspect` on it.
class ModalWatcher {
public:
  explicit ModalWatcher(std::function<void(HWND)> inspect = {});
  ~ModalWatcher();
  ModalWatcher(const ModalWatcher&) = delete;
  ModalWatcher& operator=(const ModalWatcher&) = delete;
  std::vector<SeenModal> Seen;

private:
  static void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD);
  std::function<void(HWND)> FInspect;
  UINT_PTR FTimer = 0;
};

// Fails the running test and closes any modal window that opens while no watcher lives.
void StartUnexpectedModalGuard();
