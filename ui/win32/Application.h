#pragma once
// Start-up in Win32: the application object, the main window and the About window, the
// message loop.

#include <functional>
#include <string>

#include "ui/Application.h"
#include "ui/win32/AboutWindow.h"
#include "ui/win32/HistoryWindow.h"
#include "ui/win32/LinkOpener.h"
#include "ui/win32/MainWindow.h"

// The application object over the Win32 message queue; installs itself while it lives,
// with common controls 6 started for this thread (and COM, where an action enters it,
// left when it goes).
class TWin32Application : public TApplication {
public:
  TWin32Application();
  ~TWin32Application() override;
  TWin32Application(const TWin32Application&) = delete;
  TWin32Application& operator=(const TWin32Application&) = delete;

  void ProcessMessages() override;
  // Notes the keys the box takes from the queue, through a hook on this thread's
  // messages while it is open.
  std::vector<TKeyCode> ShowErrorBox(const std::string& title, const std::string& text) override;
  bool AskYesNo(const std::string& title, const std::string& text) override;
  std::string ExeName() const override;
  // Through the desktop shell, so that the browser or mail program doesn't inherit the
  // program's elevation; the record says when it had to be opened from here.
  void OpenURL(const std::string& url) override;

  // How links are opened; tests put their own.
  TLinkOpeners LinkOpeners = ShellLinkOpeners();
};

// The windows as start-up makes them: the main window, then the About and History
// windows that its menu shows.
struct TWin32Windows {
  explicit TWin32Windows(std::uint16_t serverPort = NTPPort);
  // Shows the main window (then `shown` runs), then makes the About and History windows'
  // windows, hidden: start-up's last step, so that the main window appears without
  // waiting for them.
  void Show(const std::function<void()>& shown = {});

  TWin32MainWindow Form1;
  TWin32AboutWindow frmAbout{Form1.Handle()};
  TWin32HistoryWindow frmHistory{Form1.Handle(), Form1.Form().History()};
};

// Handles one message as a dialog does: Tab, the arrow keys, Enter and Escape move
// between the controls of the message's window before anything else sees them.
void DispatchWithDialogKeys(MSG& message);

// Shows the windows and runs the message loop until the main window closes; the exit
// status. `whenShown`, if given, runs once the main window is on screen.
int RunQuorvel(const std::function<void(TWin32MainWindow&)>& whenShown = {});
