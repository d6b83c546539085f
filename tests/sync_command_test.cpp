#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "FakeNtpServer.h"
#include "LookupInterceptor.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "ui/Edit.h"
#include "ui/Timer.h"

namespace {

using namespace std::chrono_literals;

// The local clock stands still at a time whose NTP form reads back exactly.
const TUtcTime LocalNow = UtcAt(2020, 7, 19, 12, 0, 0, 0);
const NtpTimestamp SameTime = NtpAt(2020, 7, 19, 12, 0, 0, 0);
const NtpTimestamp FiveSecondsAhead = NtpAt(2020, 7, 19, 12, 0, 5, 0);

FakeResponder Silent() {
  return [](const TIdBytes&) { return std::vector<FakeDatagram>{}; };
}

// The window aimed at a fake server of its own on port 123, which answers as the
// test's FRespond says, with the clock standing still.
class SyncCommandTest : public testing::Test {
protected:
  void SetUp() override {
    FServer = ServeOnPort123([this](const TIdBytes& request) { return FRespond(request); });
    if (!FServer) GTEST_SKIP() << "no loopback address has port 123 free (that needs root)";
    FWindows.Form1.Edit1->setText(QString::fromStdString(FServer->Address()));
  }
  void Sync() { QTest::mouseClick(FWindows.Form1.Button1, Qt::LeftButton); }
  QString Status() const { return FWindows.Form1.Panel1->text(); }

  FakeClock FClock{{LocalNow}};
  ShownWindows FWindows;
  FakeResponder FRespond = Silent();
  std::unique_ptr<FakeNtpServer> FServer;
};

// What each outcome of the decision shows; the decision itself is tested without the
// window, against a server on any port.
struct StatusCase {
  const char* Name;
  NtpTimestamp ServerTime;
  bool ClockAcceptsChanges;
  const char* Status;
  friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.Name; }
};

class SyncCommandStatusTest : public SyncCommandTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(SyncCommandStatusTest, ShowsTheOutcomeInTheStatusLine) {
  const StatusCase& c = GetParam();
  FRespond = AnswerWith(c.ServerTime, c.ServerTime);
  FClock.WriteSucceeds = c.ClockAcceptsChanges;
  Sync();
  EXPECT_EQ(Status(), QString::fromLatin1(c.Status));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SyncCommandStatusTest,
    testing::Values(StatusCase{"agrees", SameTime, true, "No needs to sync time"},
                    StatusCase{"differs", FiveSecondsAhead, true, "Sync time successfully!"},
                    StatusCase{"refusedClockChange", FiveSecondsAhead, false, "Sync time fail!"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Every sync leaves a line on standard error (and in the system log), and the status
// line's tooltip shows it.
TEST_F(SyncCommandTest, SyncLeavesALineWithTheServerItsAddressAndTheOffset) {
  FRespond = AnswerWith(FiveSecondsAhead, FiveSecondsAhead);
  testing::internal::CaptureStderr();
  Sync();
  const std::string written = testing::internal::GetCapturedStderr();
  const std::string line = FServer->Address() + " (" + FServer->Address() +
                           "): stratum 1, offset +5.000 s, delay 0.000 s: clock set";
  EXPECT_NE(written.find("quorvel: " + line + "\n"), std::string::npos) << written;
  EXPECT_EQ(FWindows.Form1.Panel1->toolTip().toStdString(), line);
}

TEST_F(SyncCommandTest, ErrorOfTheSecondExchangeIsAFailureWithoutABox) {
  FRespond = Numbered([](int n, const TIdBytes& request) {
    TIdBytes reply = NtpReply(request, FiveSecondsAhead, FiveSecondsAhead);
    if (n == 1) reply.resize(49);
    return std::vector<FakeDatagram>{{reply}};
  });
  ModalWatcher watcher;
  Sync();
  EXPECT_EQ(Status(), QStringLiteral("Sync time fail!"));
  EXPECT_TRUE(watcher.Seen.empty());
}

// Needs no server, so it runs for every account.
TEST(SyncCommandErrorTest, NameThatDoesNotResolveShowsTheSocketError) {
  ShownWindows windows;
  windows.Form1.Edit1->setText(QString::fromStdString(UnresolvableHost));
  ModalWatcher watcher;
  testing::internal::CaptureStderr();
  QTest::mouseClick(windows.Form1.Button1, Qt::LeftButton);
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("quorvel: " + UnresolvableHost + ": Socket Error # 11001: Host not found.\n"),
            std::string::npos)
      << written;
  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text, QStringLiteral("Socket Error # 11001\nHost not found."));
  EXPECT_EQ(watcher.Seen[0].Title, QStringLiteral("quorvel_ui_tests"));
  EXPECT_TRUE(watcher.Seen[0].Critical);
  EXPECT_EQ(windows.Form1.Panel1->text(), QStringLiteral("Start to sync time"));
}

// A resolver that doesn't answer leaves the window answering all the while; the
// outcome is the one it ever was.
TEST(SyncCommandErrorTest, SilentResolverLeavesTheWindowAnswering) {
  ShownWindows windows;
  windows.Form1.Edit1->setText(QString::fromLatin1(SilentResolverHost));
  LookupInterceptor::SetDelay(1500ms);
  ModalWatcher watcher;
  std::vector<std::chrono::steady_clock::time_point> handled;
  QTimer heartbeat;
  heartbeat.setInterval(10);
  QObject::connect(&heartbeat, &QTimer::timeout, [&handled] { handled.push_back(std::chrono::steady_clock::now()); });
  heartbeat.start();

  const auto start = std::chrono::steady_clock::now();
  QTest::mouseClick(windows.Form1.Button1, Qt::LeftButton);
  const auto end = std::chrono::steady_clock::now();
  heartbeat.stop();
  LookupInterceptor::SetDelay(0ms);

  EXPECT_GE(end - start, 1500ms);
  // Slices of 250 ms, each followed by the window's turn.
  EXPECT_LT(LongestGap(start, handled, end), 350ms);
  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text,
            QStringLiteral("Socket Error # 11002\nNon-authoritative response (try again or check DNS setup)."));
  EXPECT_EQ(windows.Form1.Panel1->text(), QStringLiteral("Start to sync time"));
}

// A server that says DENY gets no further request from the ticks, which fail; a
// click asks again.
TEST_F(SyncCommandTest, AfterADenialTicksSendNothingAndAClickAsksAgain) {
  FRespond = [](const TIdBytes& request) { return std::vector<FakeDatagram>{{NtpKiss(request, "DENY")}}; };
  TForm1& form = FWindows.Form1;
  int ticks = 0;
  form.Timer1->OnTimer = [&ticks, tick = form.Timer1->OnTimer] {
    ++ticks;
    tick();
  };
  QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
  form.Edit2->selectAll();
  QTest::keyClicks(form.Edit2, QStringLiteral("20"));

  EXPECT_TRUE(WaitUntil([&ticks] { return ticks >= 6; }));
  QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
  EXPECT_EQ(FServer->Requests(), 1);
  EXPECT_EQ(Status(), QStringLiteral("Sync time fail!"));
  // A tick that asks nothing has no exchange to report.
  EXPECT_EQ(form.Panel1->toolTip().toStdString(),
            FServer->Address() +
                ": no automatic requests: the server sent Kiss-o'-Death DENY; click Sync or change the server to ask again");

  Sync();
  EXPECT_EQ(FServer->Requests(), 2);
}

TEST_F(SyncCommandTest, RunAfterTheCloseRequestOnlyClearsTheStatus) {
  FRespond = AnswerWith(FiveSecondsAhead, FiveSecondsAhead);
  FWindows.Form1.Panel1->setText(QStringLiteral("earlier"));
  FWindows.Form1.closingFlag = true;
  FWindows.Form1.Button1Click(FWindows.Form1.Button1);
  EXPECT_EQ(Status(), QString());
  EXPECT_EQ(FServer->Requests(), 0);
}

TEST_F(SyncCommandTest, CloseDuringARunWaitsForItsEndWithTheWindowShown) {
  TForm1& form = FWindows.Form1;
  form.IdSNTP1.SetReceiveTimeout(300);
  bool shownAfterClose = false;
  QTimer::singleShot(100, &form, [&] {
    form.close();
    shownAfterClose = form.isVisible();
  });
  Sync();
  EXPECT_TRUE(shownAfterClose);
  EXPECT_TRUE(form.closingFlag);
  EXPECT_EQ(Status(), QStringLiteral("Sync time fail!"));
  EXPECT_TRUE(WaitUntil([&] { return !form.isVisible(); }));
}

TEST_F(SyncCommandTest, ClickDuringARunIsDropped) {
  TForm1& form = FWindows.Form1;
  form.IdSNTP1.SetReceiveTimeout(300);
  QTimer::singleShot(100, &form, [&] { QTest::mouseClick(form.Button1, Qt::LeftButton); });
  Sync();
  EXPECT_EQ(FServer->Requests(), 2);
}

}  // namespace
