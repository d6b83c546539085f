#pragma once
// Start-up in Qt: the application object, the main window and the About window, the
// message loop.

#include <functional>
#include <string>

#include "ui/Application.h"
#include "ui/qt/AboutWindow.h"
#include "ui/qt/HistoryWindow.h"
#include "ui/qt/MainWindow.h"

// The application object over Qt's; installs itself while it lives.
class TQtApplication : public TApplication {
public:
  TQtApplication();
  ~TQtApplication() override;
  void ProcessMessages() override;
  std::vector<TKeyCode> ShowErrorBox(const std::string& title, const std::string& text) override;
  bool AskYesNo(const std::string& title, const std::string& text) override;
  std::string ExeName() const override;
  void OpenURL(const std::string& url) override;
};

// The windows as start-up makes them: the main window, then the About and History
// windows that its menu shows.
struct TQtWindows {
  explicit TQtWindows(std::uint16_t serverPort = NTPPort);
  TMainWindow Form1;
  TAboutWindow frmAbout{&Form1};
  THistoryWindow frmHistory{&Form1, Form1.Form().History()};
};

// Runs the program until its main window closes. `whenShown`, if given, runs once the
// main window is on screen (the start-up benchmark uses it to stop there).
int RunQuorvel(int argc, char** argv, const std::function<void(TMainWindow&)>& whenShown = {});
