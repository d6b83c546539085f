#pragma once
// The Qt windows as start-up makes them, shown; a watcher that answers the modal boxes
// and dialogs a test opens, noting what they showed; and a guard that fails a test at
// once when a modal window opens that no watcher expects, instead of leaving it open
// until the test runner's time-out.

#include <QObject>
#include <QWidget>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeNtpServer.h"
#include "TestSupport.h"
#include "ui/qt/Application.h"

struct ShownWindows {
  explicit ShownWindows(std::uint16_t serverPort = NTPPort);
  TQtWindows Windows;
  TMainWindow& Form1 = Windows.Form1;
  TAboutWindow& frmAbout = Windows.frmAbout;
  THistoryWindow& frmHistory = Windows.frmHistory;
};

struct SeenModal {
  QString ClassName;
  QString Title;
  QString Text;
  bool Critical = false;
};


// While it lives, closes every modal window that opens (with OK for a message box, No
// for a question) after running `inspect` on it, unless `inspect` closed it.
class ModalWatcher {
public:
  explicit ModalWatcher(std::function<void(QWidget*)> inspect = {});
  std::vector<SeenModal> Seen;

private:
  ExpectModals FExpected;
  QTimer FPoll;
  std::function<void(QWidget*)> FInspect;
};

// Fails the running test and closes any modal window that opens unexpected.
void StartUnexpectedModalGuard();

// Collects the addresses the desktop is asked to open for http, https and mailto.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  UrlCatcher();
  ~UrlCatcher() override;
  std::vector<QString> Opened;

public slots:
  void open(const QUrl& url) { Opened.push_back(url.toString()); }
};

// A fake server on port 123, which the window always uses, at the first address
// 127.0.0.N (N from 2) whose port 123 is free, so tests running side by side each get
// their own. Null where none can be bound: without root, or while another server
// holds port 123 on every address.
std::unique_ptr<FakeNtpServer> ServeOnPort123(FakeResponder responder);

// Waits, processing events, until `done` or the time runs out.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 5000);

// A widget's tooltip as the user sees it: Qt shows what looks like markup as markup.
std::string ShownTooltip(const QWidget* widget);
