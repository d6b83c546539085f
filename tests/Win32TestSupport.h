#pragma once
// The Win32 windows as start-up makes them, shown, and what a test needs to drive them
// as a user does: keys and clicks posted to the window's queue, as the keyboard and the
// mouse send them, and handled by the program's own loop (which turns them into
// characters and dialog commands); a watcher that answers the modal windows a test
// opens (message boxes, the About window), noting what they showed. A guard fails a
// test at once when a modal window opens that no watcher expects.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ui/win32/Application.h"

struct ShownWin32Windows {
  explicit ShownWin32Windows(std::uint16_t serverPort = NTPPort);
  ~ShownWin32Windows();
  TWin32Windows Windows;
  TWin32MainWindow& Form1 = Windows.Form1;
  TWin32AboutWindow& frmAbout = Windows.frmAbout;
  TWin32HistoryWindow& frmHistory = Windows.frmHistory;
};

// Handles every waiting message, as the program's loop does.
void PumpMessages();
// Pumps messages until `done` or the time runs out.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000);

std::wstring TextOf(HWND window);

// Runs `action` once, `milliseconds` from now, at a turn of whichever message loop runs
// then (a modal window's, a sync's): what a user does while the test waits in a loop.
void RunLater(int milliseconds, std::function<void()> action);

// A key pressed and released where the keyboard's focus is, through the loop.
void PostKey(WORD virtualKey);
// Characters typed one after another, through the loop.
void PostText(const std::wstring& characters);
// A click of the left mouse button at `point` of the control's client area (its
// centre when none is given), through the loop.
void PostClick(HWND control);
void PostClick(HWND control, POINT point);

struct SeenModal {
  std::wstring ClassName;
  std::wstring Title;
  std::wstring Text;  // a message box's message
};

// While it lives, closes every modal window of this thread that opens (OK for a
// message box), after running `inspect` on it, unless `inspect` closed it.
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
