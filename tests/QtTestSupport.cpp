/*
 * Handles modal windows, opened addresses, the fake server's port and waiting for Qt tests. Two
 * timers poll for the active modal window, describe it and then dismiss it through the same pair
 * of helpers. The watcher's timer keeps what it saw for the test, while the guard's timer records
 * a failure and stands back as long as modal windows are expected.
 */
#include "QtTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <stdexcept>

namespace {

SeenModal Describe(QWidget* modal) {
  SeenModal seen{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), {}, false};
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen.Text = box->text();
    seen.Critical = box->icon() == QMessageBox::Critical;
  }
  return seen;
}

// OK for a message box, No for a question; nothing for one that the test's own keys closed.
void CloseModal(QWidget* modal) {
  if (!modal->isVisible()) return;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    // OK wins wherever the box has one, even beside Cancel; the escape button is clicked only when
    // there is no OK.
    QAbstractButton* const ok = box->button(QMessageBox::Ok);
    (ok != nullptr ? ok : box->escapeButton())->click();
  } else {
    modal->close();
  }
}

}  // namespace

ShownWindows::ShownWindows(std::uint16_t serverPort) : Windows(serverPort) {
  Form1.show();
  QApplication::setActiveWindow(&Form1);
  (void)QTest::qWaitForWindowActive(&Form1);
}

ModalWatcher::ModalWatcher(std::function<void(QWidget*)> inspect) : FInspect(std::move(inspect)) {
  QObject::connect(&FPoll, &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    // Noted before the inspection runs, because that may close the window or change its text.
    const SeenModal seen = Describe(modal);
    if (FInspect) FInspect(modal);
    Seen.push_back(seen);
    CloseModal(modal);
  });
  FPoll.start(10);
}

void StartUnexpectedModalGuard() {
  // Timers fire inside modal loops too, so the guard sees a box that holds a test up.
  auto* guard = new QTimer(QCoreApplication::instance());
  QObject::connect(guard, &QTimer::timeout, [] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || ExpectModals::Expected()) return;
    const SeenModal seen = Describe(modal);
    ADD_FAILURE() << "a modal window opened that the test did not expect: " << seen.ClassName.toStdString() << " \""
                  << seen.Title.toStdString() << "\" " << seen.Text.toStdString();
    CloseModal(modal);
  });
  guard->start(50);
}

UrlCatcher::UrlCatcher() {
  // The slot is looked up by name at run time, so renaming open() means changing this string too.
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
    // The condition is tested before the time, so it is asked once even with 0 milliseconds, and
    // again after the last wait.
    if (timer.elapsed() > milliseconds) return false;
    QTest::qWait(5);
  }
  return true;
}

std::string ShownTooltip(const QWidget* widget) {
  QTextDocument shown;
  if (Qt::mightBeRichText(widget->toolTip()))
    shown.setHtml(widget->toolTip());
  else
    shown.setPlainText(widget->toolTip());
  return shown.toPlainText().toStdString();
}
