/*
 * Shows the main window with its About window attached, answers modal windows, catches the
 * addresses sent to the desktop, and waits with events running. The watcher polls from a timer, so
 * it can close a box while the call that opened it is still blocked in the box's own loop.
 */
#include "UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <stdexcept>

ShownWindows::ShownWindows() {
  Form1.frmAbout = &frmAbout;
  Form1.show();
  QApplication::setActiveWindow(&Form1);
  (void)QTest::qWaitForWindowActive(&Form1);
}

ModalWatcher::ModalWatcher(std::function<void(QWidget*)> inspect) : FInspect(std::move(inspect)) {
  QObject::connect(&FPoll, &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    SeenModal seen{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), {}, false};
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen.Text = box->text();
      seen.Critical = box->icon() == QMessageBox::Critical;
    }
    // `seen` is filled before the inspection runs, so the record holds what the window showed when
    // it was found.
    if (FInspect) FInspect(modal);
    Seen.push_back(seen);
    if (auto* box = qobject_cast<QMessageBox*>(modal))
      box->button(QMessageBox::Ok)->click();
    else
      modal->close();
  });
  FPoll.start(10);
}

UrlCatcher::UrlCatcher() {
  for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlCatcher::~UrlCatcher() {
  for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
}

std::unique_ptr<FakeNtpServer> ServeOnPort123(FakeResponder responder) {
  for (int n = 2; n < 255; ++n) {
    try {
      return std::make_unique<FakeNtpServer>(responder, "127.0.0." + std::to_string(n), 123);
    } catch (const std::runtime_error&) {
    }
  }
  return nullptr;
}

bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    // The time is checked only after `done` has failed, so the condition is tested at least once.
    if (timer.elapsed() > milliseconds) return false;
    QTest::qWait(5);
  }
  return true;
}
