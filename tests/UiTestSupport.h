#pragma once
// The windows as start-up makes them, and a watcher that answers the modal boxes
// and dialogs a test opens, noting what they showed.

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "ui/Unit1.h"
#include "ui/UnitAbout.h"

struct ShownWindows {
  ShownWindows();
  TForm1 Form1;
  TfrmAbout frmAbout{&Form1};
};

struct SeenModal {
  QString ClassName;
  QString Title;
  QString Text;
  bool Critical = false;
};

// While it lives, closes every modal window that opens (with OK for a message box),
// after running `inspect` on it.
class ModalWatcher {
public:
  explicit ModalWatcher(std::function<void(QWidget*)> inspect = {});
  std::vector<SeenModal> Seen;

private:
  QTimer FPoll;
  std::function<void(QWidget*)> FInspect;
};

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

// Tests that bind a fake server to port 123 need root; they skip otherwise.
bool CanBindPort123();

// Waits, processing events, until `done` or the time runs out.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 5000);
