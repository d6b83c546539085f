#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>

#include "FakeNtpServer.h"
#include "QtTestSupport.h"
#include "TestSupport.h"
#include "ui/qt/Controls.h"
#include "ui/qt/Edit.h"

namespace {

// A system bus of the test's own (in a scratch folder of the suite's), and a stand-in
// for logind on it: the window is pointed at the bus before anything of it connects.
class LogindStandIn {
public:
  LogindStandIn() {
    const QString dir = FBusDir.path();
    QFile config(dir + QStringLiteral("/bus.conf"));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("<busconfig><listen>unix:path=%1/bus</listen><auth>EXTERNAL</auth>"
                                "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                "</policy></busconfig>")
                     .arg(dir)
                     .toUtf8());
    config.close();
    FDaemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!FDaemon.waitForStarted() || !FDaemon.waitForReadyRead(5000)) return;
    Address = QString::fromUtf8(FDaemon.readLine()).trimmed();
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", Address.toUtf8());
  }
  ~LogindStandIn() {
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
    FDaemon.terminate();
    FDaemon.waitForFinished();
  }
  bool Running() const { return !Address.isEmpty(); }
  // Sends PrepareForSleep from logind's name, or from a connection that doesn't own it.
  void PrepareForSleep(bool sleeping, bool fromLogind = true) {
    QDBusConnection bus = QDBusConnection::connectToBus(Address, fromLogind ? QStringLiteral("logind")
                                                                              : QStringLiteral("impostor"));
    if (fromLogind) bus.registerService(QStringLiteral("org.freedesktop.login1"));
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    bus.send(signal);
  }

  QString Address;

private:
  QTemporaryDir FBusDir{QDir::tempPath() + QStringLiteral("/quorvel-test.XXXXXX")};
  QProcess FDaemon;
};

// With the automatic sync on at an interval of an hour, a resume syncs within three
// seconds (the wait for the network, and the sync); the signal of going to sleep, or
// one that logind didn't send, syncs nothing.
TEST(QtWakeTest, ResumeFromSleepSyncsAtOnceWhileTheAutomaticSyncIsOn) {
  LogindStandIn logind;
  if (!logind.Running()) GTEST_SKIP() << "no dbus-daemon to run a system bus of the test's own";
  ShiftedRealClock clock(std::chrono::seconds(0));
  const std::unique_ptr<FakeNtpServer> server = ServeOnPort123(AnswerAhead(std::chrono::seconds(0)));
  if (!server) GTEST_SKIP() << "no loopback address has port 123 free (that needs root)";
  ShownWindows windows;
  windows.Form1.Edit1->setText(QString::fromStdString(server->Address()));
  QTest::mouseClick(windows.Form1.CheckBox1, Qt::LeftButton);
  windows.Form1.Edit2->setFocus();
  windows.Form1.Edit2->selectAll();
  QTest::keyClicks(windows.Form1.Edit2, QStringLiteral("3600000"));
  ASSERT_EQ(windows.Form1.Form().Timer1.Interval(), 3600000);
  const auto requested = [&] { return server->Requests() > 0; };

  logind.PrepareForSleep(false, false);
  logind.PrepareForSleep(true);
  EXPECT_FALSE(WaitUntil(requested, 3000)) << "a sync without a resume from logind";

  const auto resumed = std::chrono::steady_clock::now();
  logind.PrepareForSleep(false);
  ASSERT_TRUE(WaitUntil(requested, 3000)) << "no sync within 3 s of the resume";
  // The network has two seconds to settle first.
  EXPECT_GE(std::chrono::steady_clock::now() - resumed, std::chrono::seconds(2));
}

}  // namespace
