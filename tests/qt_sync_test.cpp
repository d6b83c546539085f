#include <gtest/gtest.h>

#include <QImage>
#include <QMenuBar>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeNtpServer.h"
#include "FakeSockets.h"
#include "LookupInterceptor.h"
#include "NtsTestSupport.h"
#include "QtTestSupport.h"
#include "TestSupport.h"
#include "ui/qt/ClickLabel.h"
#include "ui/qt/Controls.h"
#include "ui/Unit1Design.h"
#include "ui/qt/Edit.h"

namespace {

using namespace std::chrono_literals;

// The local clock stands still at a time whose NTP form reads back exactly.
const TUtcTime LocalNow = UtcAt(2020, 7, 19, 12, 0, 0, 0);
const NtpTimestamp SameTime = NtpAt(2020, 7, 19, 12, 0, 0, 0);
const NtpTimestamp FiveSecondsAhead = NtpAt(2020, 7, 19, 12, 0, 5, 0);

// The program's window, which always asks port 123, aimed at a fake server of its own
// there, with the clock standing still. What the sync does is tested with fake
// controls on any port; here, that the Qt window runs it and shows it.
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
  FakeResponder FRespond = AnswerWith(FiveSecondsAhead, FiveSecondsAhead);
  std::unique_ptr<FakeNtpServer> FServer;
};

struct StatusCase {
  const char* Name;
  NtpTimestamp ServerTime;
  bool ClockAcceptsChanges;
  const char* Status;
  int Requests;
  friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.Name; }
};

class SyncCommandStatusTest : public SyncCommandTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(SyncCommandStatusTest, ShowsTheOutcomeInTheStatusLine) {
  const StatusCase& c = GetParam();
  FRespond = AnswerWith(c.ServerTime, c.ServerTime);
  FClock.WriteSucceeds = c.ClockAcceptsChanges;
  const ModalWatcher watcher;
  Sync();
  EXPECT_EQ(Status(), QString::fromLatin1(c.Status));
  EXPECT_EQ(FServer->Requests(), c.Requests);
  // A clock that may not be set says so in a box, with the way to the right.
  if (c.ClockAcceptsChanges) {
    EXPECT_TRUE(watcher.Seen.empty());
    return;
  }
  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text.toStdString(), std::string(FakeClockRefusal) + ".");
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SyncCommandStatusTest,
    testing::Values(StatusCase{"agrees", SameTime, true, "No needs to sync time", 1},
                    StatusCase{"differs", FiveSecondsAhead, true, "Sync time successfully!", 2},
                    StatusCase{"refusedClockChange", FiveSecondsAhead, false, "Sync time fail!", 2}),
    [](const auto& info) { return std::string(info.param.Name); });

// Every sync leaves a line on standard error (and in the system log), and the status
// line's tooltip shows it.
TEST_F(SyncCommandTest, SyncLeavesALineOnStandardErrorAndInTheTooltip) {
  testing::internal::CaptureStderr();
  Sync();
  const std::string written = testing::internal::GetCapturedStderr();
  const std::string line = FServer->Address() + " (" + FServer->Address() +
                           "): stratum 1, offset +5.000 s, delay 0.000 s: clock set, hardware clock follows";
  EXPECT_NE(written.find("quorvel: " + line + "\n"), std::string::npos) << written;
  EXPECT_EQ(ShownTooltip(FWindows.Form1.Panel1), line);
  // The line above the status says when, by how much and who gave the time; a screen
  // reader reads it by its name.
  const QString last = FWindows.Form1.Label4->text();
  EXPECT_TRUE(last.startsWith(QStringLiteral("Last sync "))) << last.toStdString();
  EXPECT_TRUE(last.endsWith(QString::fromStdString(": clock set +5.000 s; " + FServer->Address() +
                                                   ", plain SNTP, not authenticated")))
      << last.toStdString();
  QAccessibleInterface* const reader = QAccessible::queryAccessibleInterface(FWindows.Form1.Label4);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->text(QAccessible::Name), last);
  // Its tooltip holds the same, and later the try that set nothing beside it.
  EXPECT_EQ(ShownTooltip(FWindows.Form1.Label4), last.toStdString());
}

// The menu item beside About shows the History window: the plot painted, and its
// figures as a list named by its label, each sync a line.
TEST_F(SyncCommandTest, HistoryMenuItemShowsThePlotAndItsFiguresAsAList) {
  Sync();
  QStringList items;
  QString listName;
  QImage plot;
  ModalWatcher watcher([&](QWidget*) {
    for (int i = 0; i < FWindows.frmHistory.Figures->count(); ++i) items << FWindows.frmHistory.Figures->item(i)->text();
    listName = QAccessible::queryAccessibleInterface(FWindows.frmHistory.Figures)->text(QAccessible::Name);
    plot = FWindows.frmHistory.Plot->grab().toImage();
  });
  ASSERT_EQ(FWindows.Form1.menuBar()->actions().size(), 2);
  EXPECT_EQ(FWindows.Form1.menuBar()->actions()[1], FWindows.Form1.History1);
  EXPECT_EQ(FWindows.Form1.History1->text(), QStringLiteral("History"));
  FWindows.Form1.History1->trigger();

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Title, QStringLiteral("History"));
  ASSERT_EQ(items.size(), 2) << items.join('|').toStdString();
  EXPECT_TRUE(items[0].endsWith(QString::fromStdString(" " + FServer->Address() +
                                                        ": offset +5.000 s, from +4.999 s to +5.001 s")))
      << items[0].toStdString();
  EXPECT_TRUE(items[1].endsWith(QStringLiteral(" clock set +5.000 s"))) << items[1].toStdString();
  EXPECT_EQ(listName, QStringLiteral("The syncs of this run:"));
  // The point is painted in the plot's colour of points.
  ASSERT_FALSE(plot.isNull());
  bool pointPainted = false;
  for (int y = 0; y < plot.height() && !pointPainted; ++y)
    for (int x = 0; x < plot.width() && !pointPainted; ++x) pointPainted = plot.pixelColor(x, y) == QColor(0, 0, 160);
  EXPECT_TRUE(pointPainted);
}

// Needs no server, so it runs for every account: the box is Qt's, with the
// application's title, the error icon and the message's lines.
TEST(SyncCommandErrorTest, NameThatDoesNotResolveShowsTheSocketErrorInAMessageBox) {
  ShownWindows windows;
  windows.Form1.Edit1->setText(QString::fromStdString(UnresolvableHost));
  ModalWatcher watcher;
  QTest::mouseClick(windows.Form1.Button1, Qt::LeftButton);
  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text, QStringLiteral("Socket Error # 11001\nHost not found."));
  EXPECT_EQ(watcher.Seen[0].Title, QStringLiteral("quorvel_qt_tests"));
  EXPECT_TRUE(watcher.Seen[0].Critical);
  EXPECT_EQ(windows.Form1.Panel1->text(), QStringLiteral("Start to sync time"));
}

// A server name (or a Kiss-o'-Death code) is untrusted text: markup in it shows as
// typed, in the tooltip and in the error box, which stands over the window.
TEST(SyncCommandErrorTest, MarkupInTheServerNameShowsAsPlainText) {
  ShownWindows windows;
  windows.Form1.activateWindow();
  const std::string name = "<b>bold</b><img/src=x>" + UnresolvableHost;
  windows.Form1.Edit1->setText(QString::fromStdString(name));
  Qt::TextFormat boxFormat = Qt::RichText;
  QWidget* boxParent = nullptr;
  ModalWatcher watcher([&](QWidget* box) {
    boxFormat = static_cast<QMessageBox*>(box)->textFormat();
    boxParent = box->parentWidget();
  });
  QTest::mouseClick(windows.Form1.Button1, Qt::LeftButton);
  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(boxFormat, Qt::PlainText);
  EXPECT_EQ(boxParent, &windows.Form1);
  EXPECT_EQ(ShownTooltip(windows.Form1.Panel1), name + ": Socket Error # 11001: Host not found.");
}

struct QtListCase {
  const char* Name;
  std::vector<FakeResponder> Servers;  // at 127.0.0.1, 127.0.0.2, ...
  const char* Status;
  // What the tooltip's record line holds (set), or what the box says before the first
  // server (failed).
  std::string Said;
  friend void PrintTo(const QtListCase& c, std::ostream* os) { *os << c.Name; }
};

class QtListTest : public testing::TestWithParam<QtListCase> {};

// A list typed in the field and synced by a click: the status line, the record's line
// in the tooltip, and the box that says who said what when no majority agrees.
TEST_P(QtListTest, ListTypedInTheFieldSyncsOnlyByTheMajority) {
  const QtListCase& c = GetParam();
  const std::vector<std::unique_ptr<FakeNtpServer>> servers = FakeServersOnOnePort(c.Servers);
  RecordingRealClock clock;
  ShownWindows windows(servers[0]->Port());
  windows.Form1.Form().IdSNTP1.SetReceiveTimeout(500);
  QTest::keyClicks(windows.Form1.Edit1, "127.0.0.1, 127.0.0.2, 127.0.0.3");
  ModalWatcher watcher;

  QTest::mouseClick(windows.Form1.Button1, Qt::LeftButton);

  EXPECT_EQ(windows.Form1.Panel1->text(), QString::fromLatin1(c.Status));
  const std::string tip = ShownTooltip(windows.Form1.Panel1);
  EXPECT_EQ(tip.rfind("127.0.0.1, 127.0.0.2, 127.0.0.3: ", 0), 0u) << tip;
  // What the honest first server and the forger said, each within its own error.
  const std::optional<RecordedFigures> honest = FiguresRecorded(tip, "127.0.0.1 (127.0.0.1)");
  const std::optional<RecordedFigures> forger = FiguresRecorded(tip, "127.0.0.2 (127.0.0.2)");
  ASSERT_TRUE(honest && forger) << tip;
  EXPECT_TRUE(WithinItsError(*honest, 5)) << tip;
  EXPECT_TRUE(WithinItsError(*forger, 3600)) << tip;
  if (std::string(c.Status) == "Sync time fail!") {
    ASSERT_EQ(watcher.Seen.size(), 1u);
    const std::string box = watcher.Seen[0].Text.toStdString();
    EXPECT_EQ(box.rfind(c.Said + "127.0.0.1: " + honest->OffsetText, 0), 0u) << box;
    EXPECT_NE(box.find("; 127.0.0.2: " + forger->OffsetText), std::string::npos) << box;
    EXPECT_NE(box.find("; 127.0.0.3: no reply within the time-out"), std::string::npos) << box;
    EXPECT_TRUE(clock.Settings.empty());
  } else {
    EXPECT_TRUE(watcher.Seen.empty());
    EXPECT_NE(tip.find(c.Said), std::string::npos) << tip;
    EXPECT_NE(tip.find(", outvoted; 127.0.0.3 (127.0.0.3)"), std::string::npos) << tip;
    EXPECT_EQ(clock.Settings.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, QtListTest,
    testing::Values(QtListCase{"forgerOutvoted",
                               {AnswerAhead(5s), AnswerAhead(1h), AnswerAhead(5s)},
                               "Sync time successfully!",
                               ", used; 127.0.0.2 (127.0.0.2): stratum 1, offset "},
                    QtListCase{"noMajority",
                               {AnswerAhead(5s), AnswerAhead(1h), [](const TIdBytes&) {
                                  return std::vector<FakeDatagram>{};
                                }},
                               "Sync time fail!",
                               "1 of 3 servers agree; a time is set when 2 do: "}),
    [](const auto& info) { return std::string(info.param.Name); });

struct DefaultTextCase {
  const char* Name;
  // What the tests' resolver gives the default text's names: the four honest
  // servers', or one of them another's.
  enum { FourHonest, OneAhead, OneSilent } Servers;
  std::chrono::milliseconds ClockWrongBy;  // this computer's clock, from the true time
  std::string Agreement;                   // in the record
  // The question the sync asks, answered Yes; empty when none may come.
  std::string Asked = {};
  friend void PrintTo(const DefaultTextCase& c, std::ostream* os) { *os << c.Name; }
};

class QtDefaultTextTest : public testing::TestWithParam<DefaultTextCase> {};

// A click on Sync with the window's text as it starts, against chronyd servers that the
// tests' resolver gives the four names, each with a certificate for its name: the time
// is authenticated and agreed on, a liar is outvoted and a silent server left out, and a
// clock far off is set at the user's word.
TEST_P(QtDefaultTextTest, FirstClickOnTheDefaultSetsTheAgreedAuthenticatedTime) {
  const DefaultTextCase& c = GetParam();
  const std::optional<TNtsServerPlace> place = RunningNtsServer();
  if (!place) REQUIRE_TEST_SERVERS("the run's NTS servers");
  std::optional<TDefaultTextServers> servers = RunningDefaultTextServers(*place);
  ASSERT_TRUE(servers) << "the servers of the default text did not start";
  std::map<std::string, std::string> addresses = servers->Addresses;
  const std::string changed = servers->AheadName;
  // An address of the servers' block where a key exchange is taken and never answered.
  const std::string silentAddress = servers->AheadAddress.substr(0, servers->AheadAddress.rfind('.')) + ".20";
  const TFakeSocket silent = c.Servers == DefaultTextCase::OneSilent ? ListenTcp(silentAddress, 4460) : -1;
  if (c.Servers == DefaultTextCase::OneSilent) {
    ASSERT_NE(silent, -1);
    addresses[changed] = silentAddress;
  }
  if (c.Servers == DefaultTextCase::OneAhead) addresses[changed] = servers->AheadAddress;
  const LookupInterceptor::ScopedNamedAddresses resolver(addresses);
  const ScopedTrust trust(place->Dir + "/ca.pem");
  ShiftedRealClock clock(c.ClockWrongBy);
  ShownWindows windows;
  windows.Form1.Form().IdSNTP1.SetKeyExchangeTimeout(1500);
  std::vector<std::string> asked;
  ModalWatcher watcher([&](QWidget* modal) {
    auto* box = static_cast<QMessageBox*>(modal);
    asked.push_back(box->text().toStdString());
    box->button(QMessageBox::Yes)->click();
  });

  QTest::mouseClick(windows.Form1.Button1, Qt::LeftButton);
  if (silent != -1) CloseSocket(silent);

  const std::string tip = ShownTooltip(windows.Form1.Panel1);
  EXPECT_EQ(windows.Form1.Panel1->text(), QStringLiteral("Sync time successfully!")) << tip;
  EXPECT_EQ(tip.rfind(std::string(Form1Design::DefaultServer) + ": " + c.Agreement + ": ", 0), 0u) << tip;
  for (const auto& [name, address] : addresses) {
    const std::string entry = "nts://" + name + " (" + address + "): ";
    if (c.Servers != DefaultTextCase::FourHonest && name == changed) {
      // 10 s ahead of the true time, 15 s of this clock, within the offset's own error.
      if (c.Servers == DefaultTextCase::OneAhead) {
        const std::optional<RecordedFigures> ahead = FiguresRecorded(tip, "nts://" + name + " (" + address + ")");
        ASSERT_TRUE(ahead) << tip;
        EXPECT_TRUE(WithinItsError(*ahead, 15)) << tip;
      }
      EXPECT_NE(tip.find(c.Servers == DefaultTextCase::OneAhead ? ", outvoted" : "no answer within 1500 ms"),
                std::string::npos)
          << tip;
      continue;
    }
    const std::size_t at = tip.find(entry);
    ASSERT_NE(at, std::string::npos) << tip;
    EXPECT_NE(tip.find("authenticated by NTS (certificate CN=" + name + ", trust anchor Quorvel Test CA)", at), std::string::npos) << tip;
  }
  if (c.Asked.empty()) {
    EXPECT_TRUE(asked.empty());
  } else {
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(c.Asked), std::string::npos) << asked[0];
  }
  ASSERT_EQ(clock.Settings.size(), 1u);
  EXPECT_LT(std::chrono::abs(clock.Settings[0].Error()), 100ms) << clock.Settings[0].Error().count();
}

INSTANTIATE_TEST_SUITE_P(
    Servers, QtDefaultTextTest,
    testing::Values(DefaultTextCase{"fourAgree", DefaultTextCase::FourHonest, -5s, "4 of 4 servers agree"},
                    DefaultTextCase{"oneTenSecondsAheadOutvoted", DefaultTextCase::OneAhead, -5s,
                                    "3 of 4 servers agree"},
                    DefaultTextCase{"oneSilentLeftOut", DefaultTextCase::OneSilent, -5s, "3 of 4 servers agree"},
                    DefaultTextCase{"clockFourHundredDaysAhead", DefaultTextCase::FourHonest,
                                    std::chrono::days(400), "4 of 4 servers agree",
                                    "This computer's clock is 400 days ahead."}),
    [](const auto& info) { return std::string(info.param.Name); });

// A network that lets no NTS through, as a click meets it: every key exchange refused,
// the box says so and how to have plain time, then what each server said.
TEST(QtUnreachedTest, ClickWhereNoNtsServerCanBeReachedSaysSoInTheBox) {
  std::string text;
  for (int i = 0; i < 2; ++i)
    text += (text.empty() ? "" : " ") + std::string("nts://127.0.0.1:") + std::to_string(ClosedTcpPort());
  ShownWindows windows;
  QTest::keyClick(windows.Form1.Edit1, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(windows.Form1.Edit1, QString::fromStdString(text));
  ModalWatcher watcher;

  QTest::mouseClick(windows.Form1.Button1, Qt::LeftButton);

  ASSERT_EQ(watcher.Seen.size(), 1u);
  const std::string box = watcher.Seen[0].Text.toStdString();
  EXPECT_EQ(box.rfind("No NTS server could be reached: this network may block NTS (TCP port 4460).", 0), 0u) << box;
  EXPECT_NE(box.find(text.substr(text.find(' ') + 1) + ": Socket Error # 10061"), std::string::npos) << box;
  EXPECT_EQ(windows.Form1.Panel1->text(), QStringLiteral("Sync time fail!"));
}

// Web servers typed in the field, where NTP is blocked: the three honest ones outvote
// the one 5 s ahead, and the record names each one's Date over HTTPS.
TEST(QtWebServerTest, WebServersTypedInTheFieldSetTheTimeTheyAgreeOn) {
  const auto place = RunningNtsServer();
  if (!place) REQUIRE_TEST_SERVERS("the run's web servers");
  const std::map<std::string, TWebServerPorts> ports = RunningWebServers(*place);
  if (ports.size() < 9) REQUIRE_TEST_SERVERS("the run's web servers");
  const ScopedTrust trust(place->Dir + "/ca.pem");
  const std::string text = WebServerText(ports, {"web-1", "web-ahead", "web-2", "web-3"});
  ShiftedRealClock clock(std::chrono::seconds(2));
  ShownWindows windows;
  QTest::keyClick(windows.Form1.Edit1, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(windows.Form1.Edit1, QString::fromStdString(text));
  ModalWatcher watcher;

  QTest::mouseClick(windows.Form1.Button1, Qt::LeftButton);

  EXPECT_TRUE(watcher.Seen.empty());
  EXPECT_EQ(windows.Form1.Panel1->text(), QStringLiteral("Sync time successfully!"));
  const std::string tip = ShownTooltip(windows.Form1.Panel1);
  EXPECT_NE(tip.find("3 of 4 servers agree"), std::string::npos) << tip;
  EXPECT_NE(tip.find(WebServerText(ports, {"web-ahead"}) +
                     " (127.0.0.1): the server's Date clock over HTTPS, offset +"),
            std::string::npos)
      << tip;
  EXPECT_NE(tip.find("authenticated by TLS (certificate CN=localhost, trust anchor Quorvel Test CA), outvoted"), std::string::npos) << tip;
  ASSERT_EQ(clock.Settings.size(), 1u);
  EXPECT_LE(std::abs(clock.Settings[0].Error().count()), 35);
}

// Asks an address where nothing answers, so it runs for every account: a close
// request during the run leaves the window shown until the run has ended.
TEST(SyncCommandCloseTest, CloseDuringARunWaitsForItsEndWithTheWindowShown) {
  ShownWindows windows;
  TMainWindow& form = windows.Form1;
  form.Edit1->setText(QStringLiteral("127.0.0.99"));
  form.Form().IdSNTP1.SetReceiveTimeout(300);
  bool shownAfterClose = false;
  QTimer::singleShot(100, &form, [&] {
    form.close();
    shownAfterClose = form.isVisible();
  });
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  EXPECT_TRUE(shownAfterClose);
  EXPECT_TRUE(form.Form().closingFlag);
  EXPECT_EQ(form.Panel1->text(), QStringLiteral("Sync time fail!"));
  EXPECT_TRUE(WaitUntil([&] { return !form.isVisible(); }));
}

struct QuestionKeysCase {
  const char* Name;
  std::vector<Qt::Key> Keys;  // typed in the question, which opens with the focus on No
  bool Yes;
  friend void PrintTo(const QuestionKeysCase& c, std::ostream* os) { *os << c.Name; }
};

class QtStepQuestionTest : public testing::TestWithParam<QuestionKeysCase> {};

// A server years ahead, through Qt's own loop: a click opens the question with No
// focused, so Enter alone and Escape say no; Shift+Tab to Yes and Space says yes.
TEST_P(QtStepQuestionTest, KeysInTheQuestionDecideTheChange) {
  const QuestionKeysCase& c = GetParam();
  const FakeNtpServer server(AnswerAhead(std::chrono::years(5)));
  RecordingRealClock clock;
  ShownWindows windows(server.Port());
  windows.Form1.Edit1->setText(QString::fromStdString(server.Address()));
  bool noFocused = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  ModalWatcher watcher([&](QWidget* modal) {
    auto* box = static_cast<QMessageBox*>(modal);
    // The box's own focus: what takes the keys once the box is the active window.
    noFocused = box->focusWidget() == box->button(QMessageBox::No);
    icon = box->icon();
    for (const Qt::Key key : c.Keys) QTest::keyClick(box->focusWidget(), key);
  });

  QTest::mouseClick(windows.Form1.Button1, Qt::LeftButton);

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text.toStdString().rfind("This computer's clock is 5 years behind.", 0), 0u)
      << watcher.Seen[0].Text.toStdString();
  EXPECT_EQ(watcher.Seen[0].Title, QStringLiteral("quorvel_qt_tests"));
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_TRUE(noFocused);
  EXPECT_EQ(windows.Form1.Panel1->text(),
            QString::fromLatin1(c.Yes ? "Sync time successfully!" : "Sync time fail!"));
  EXPECT_EQ(clock.Settings.size(), c.Yes ? 1u : 0u);
  EXPECT_NE(ShownTooltip(windows.Form1.Panel1)
                .find(c.Yes ? "clock set at the user's word" : "not made: the user said no"),
            std::string::npos)
      << ShownTooltip(windows.Form1.Panel1);
}

INSTANTIATE_TEST_SUITE_P(Keys, QtStepQuestionTest,
                         testing::Values(QuestionKeysCase{"enter", {Qt::Key_Return}, false},
                                         QuestionKeysCase{"escape", {Qt::Key_Escape}, false},
                                         QuestionKeysCase{"toYesAndSpace", {Qt::Key_Backtab, Qt::Key_Space}, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
