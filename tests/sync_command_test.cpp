#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "FakeNtpServer.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "ui/Edit.h"

namespace {

using namespace std::chrono_literals;

// The local clock stands still at a time whose NTP form reads back exactly.
const TSystemTime LocalNow = MakeSystemTime(2020, 7, 19, 12, 0, 0, 0);
const NtpTimestamp SameTime = NtpAt(2020, 7, 19, 12, 0, 0, 0);
const NtpTimestamp FiveSecondsAhead = NtpAt(2020, 7, 19, 12, 0, 5, 0);

FakeResponder Silent() {
  return [](const TIdBytes&) { return std::vector<FakeDatagram>{}; };
}

// The window aimed at a fake server on 127.0.0.N:123, with the clock standing still.
class SyncCommandTest : public testing::Test {
protected:
  void Serve(int n, FakeResponder responder) {
    if (!CanBindPort123()) GTEST_SKIP() << "a fake server on port 123 needs root";
    const std::string address = "127.0.0." + std::to_string(n);
    FServer = std::make_unique<FakeNtpServer>(std::move(responder), address, 123);
    FWindows.Form1.Edit1->setText(QString::fromStdString(address));
  }
  void Sync() { QTest::mouseClick(FWindows.Form1.Button1, Qt::LeftButton); }
  QString Status() const { return FWindows.Form1.Panel1->text(); }

  FakeClock FClock{{LocalNow}};
  ShownWindows FWindows;
  std::unique_ptr<FakeNtpServer> FServer;
};

TEST_F(SyncCommandTest, ClockThatAgreesToTheMillisecondIsLeftAlone) {
  Serve(2, AnswerWith(SameTime, SameTime));
  Sync();
  EXPECT_EQ(Status(), QStringLiteral("No needs to sync time"));
  EXPECT_EQ(FServer->Requests(), 1);
  EXPECT_TRUE(FClock.Written.empty());
}

TEST_F(SyncCommandTest, ClockThatDiffersIsSetToTheServersTime) {
  Serve(3, AnswerWith(FiveSecondsAhead, FiveSecondsAhead));
  Sync();
  EXPECT_EQ(Status(), QStringLiteral("Sync time successfully!"));
  EXPECT_EQ(FServer->Requests(), 2);
  ASSERT_EQ(FClock.Written.size(), 1u);
  TSystemTime expected = MakeSystemTime(2020, 7, 19, 12, 0, 5, 0);
  expected.wDayOfWeek = 0;
  EXPECT_EQ(FClock.Written[0], expected);
}

TEST_F(SyncCommandTest, RefusedClockChangeReportsFailure) {
  Serve(4, AnswerWith(FiveSecondsAhead, FiveSecondsAhead));
  FClock.WriteSucceeds = false;
  Sync();
  EXPECT_EQ(Status(), QStringLiteral("Sync time fail!"));
}

TEST_F(SyncCommandTest, SilentServerFailsAfterExactlyTwoRequests) {
  Serve(5, Silent());
  FWindows.Form1.IdSNTP1.SetReceiveTimeout(200);
  Sync();
  EXPECT_EQ(Status(), QStringLiteral("Sync time fail!"));
  EXPECT_EQ(FServer->Requests(), 2);
  EXPECT_TRUE(FClock.Written.empty());
}

TEST_F(SyncCommandTest, ErrorOfTheSecondExchangeIsAFailureWithoutABox) {
  Serve(6, Numbered([](int n, const TIdBytes& request) {
    TIdBytes reply = NtpReply(request, FiveSecondsAhead, FiveSecondsAhead);
    if (n == 1) reply.resize(49);
    return std::vector<FakeDatagram>{{reply}};
  }));
  ModalWatcher watcher;
  Sync();
  EXPECT_EQ(Status(), QStringLiteral("Sync time fail!"));
  EXPECT_TRUE(watcher.Seen.empty());
}

TEST_F(SyncCommandTest, NameThatDoesNotResolveShowsTheSocketError) {
  FWindows.Form1.Edit1->setText(QString::fromStdString(UnresolvableHost));
  ModalWatcher watcher;
  Sync();
  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text, QStringLiteral("Socket Error # 11001\nHost not found."));
  EXPECT_EQ(watcher.Seen[0].Title, QStringLiteral("quorvel_ui_tests"));
  EXPECT_TRUE(watcher.Seen[0].Critical);
  EXPECT_EQ(Status(), QStringLiteral("Start to sync time"));
}

TEST_F(SyncCommandTest, RunAfterTheCloseRequestOnlyClearsTheStatus) {
  Serve(7, AnswerWith(FiveSecondsAhead, FiveSecondsAhead));
  FWindows.Form1.Panel1->setText(QStringLiteral("earlier"));
  FWindows.Form1.closingFlag = true;
  FWindows.Form1.Button1Click();
  EXPECT_EQ(Status(), QString());
  EXPECT_EQ(FServer->Requests(), 0);
}

TEST_F(SyncCommandTest, CloseDuringARunWaitsForItsEndWithTheWindowShown) {
  Serve(8, Silent());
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
  Serve(9, Silent());
  TForm1& form = FWindows.Form1;
  form.IdSNTP1.SetReceiveTimeout(300);
  QTimer::singleShot(100, &form, [&] { QTest::mouseClick(form.Button1, Qt::LeftButton); });
  Sync();
  EXPECT_EQ(FServer->Requests(), 2);
}

}  // namespace
