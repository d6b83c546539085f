#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "FakeControls.h"
#include "FakeNtpServer.h"
#include "TestSupport.h"
#include "ui/ErrorBox.h"

namespace {

// The local clock stands still at a time whose NTP form reads back exactly.
const TUtcTime LocalNow = UtcAt(2020, 7, 19, 12, 0, 0, 0);
const NtpTimestamp SameTime = NtpAt(2020, 7, 19, 12, 0, 0, 0);
const NtpTimestamp FiveSecondsAhead = NtpAt(2020, 7, 19, 12, 0, 5, 0);

FakeResponder Silent() {
  return [](const TIdBytes&) { return std::vector<FakeDatagram>{}; };
}

// Both windows as start-up makes them, with fake controls, the sync aimed at a fake
// server of the test's own, which answers as FRespond says; the clock stands still.
class Form1Test : public testing::Test {
protected:
  Form1Test() { FWindows.Edit1.SetText(FServer.Address()); }
  TForm1& Form() { return *FWindows.Form1; }
  void Sync() { FWindows.Button1.Click(); }
  std::string Status() const { return FWindows.Panel1.Caption(); }
  // The interval field's text replaced by typing.
  void TypeInterval(const std::u32string& keys) {
    FWindows.Edit2.SelectAll();
    FWindows.Edit2.Type(keys);
  }

  FakeClock FClock{{LocalNow}};
  FakeResponder FRespond = Silent();
  FakeNtpServer FServer{[this](const TIdBytes& request) { return FRespond(request); }};
  FakeWindows FWindows{FServer.Port()};
};

TEST(Form1StartTest, StartsWithTheTimerOffTheIntervalGreyedAndTheServerNameSelected) {
  const FakeWindows windows;
  const TForm1& form = *windows.Form1;
  EXPECT_FALSE(form.Timer1.Enabled());
  EXPECT_FALSE(form.Timer1.Ticking());
  EXPECT_FALSE(windows.Timer1.Running);
  EXPECT_EQ(form.Timer1.Interval(), 5000);
  EXPECT_FALSE(windows.Edit2.Enabled());
  EXPECT_FALSE(windows.UpDown1.Enabled());
  EXPECT_FALSE(windows.CheckBox1.Checked());
  EXPECT_TRUE(windows.Panel1.Captions.empty());
  EXPECT_FALSE(form.closingFlag);
  EXPECT_EQ(form.IdSNTP1.Port(), 123);
  EXPECT_EQ(windows.Edit1.FocusTaken, 1);
  EXPECT_TRUE(windows.Edit1.AllSelected());
}

struct StatusCase {
  const char* Name;
  NtpTimestamp ServerTime;
  bool ClockAcceptsChanges;
  const char* Status;
  TLogLevel Level;
  const char* Outcome;  // the record line's end
  // What the line above the status says after the time: of a sync that brought a time
  // and the server that gave it, or of a try.
  const char* LastSync;
  friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.Name; }
};

class Form1StatusTest : public Form1Test, public testing::WithParamInterface<StatusCase> {};

// The status line is cleared, says the run started, then shows the outcome, each new
// text announced; the record has the run's line, the status line's hint shows it.
TEST_P(Form1StatusTest, ShowsTheOutcomeInTheStatusLineAndTheRecord) {
  const StatusCase& c = GetParam();
  FRespond = AnswerWith(c.ServerTime, c.ServerTime);
  FClock.WriteSucceeds = c.ClockAcceptsChanges;
  FWindows.Application.AllowErrorBoxes = !c.ClockAcceptsChanges;

  Sync();

  // A clock that may not be set says so in a box, with the way to the right.
  if (!c.ClockAcceptsChanges) {
    ASSERT_EQ(FWindows.Application.Boxes.size(), 1u);
    EXPECT_EQ(FWindows.Application.Boxes[0].Text, std::string(FakeClockRefusal) + ".");
  }

  const std::vector<std::string> captions{"", "Start to sync time", c.Status};
  EXPECT_EQ(FWindows.Panel1.Captions, captions);
  const std::vector<std::string> announced{"Start to sync time", c.Status};
  EXPECT_EQ(FWindows.Panel1.Announced, announced);
  ASSERT_EQ(FWindows.Record.Lines.size(), 1u);
  EXPECT_EQ(FWindows.Record.Lines[0].Level, c.Level);
  const std::string& line = FWindows.Record.Lines[0].Text;
  EXPECT_EQ(line.rfind(FServer.Address() + " (" + FServer.Address() + "): stratum 1, offset ", 0), 0u) << line;
  EXPECT_EQ(line.substr(line.size() - std::string(c.Outcome).size()), c.Outcome) << line;
  EXPECT_EQ(FWindows.Panel1.Hint, line);
  const bool brought = c.ClockAcceptsChanges;
  EXPECT_TRUE(std::regex_match(FWindows.Label4.Caption,
                               std::regex((brought ? "Last sync" : "Last try") + std::string(" [0-9]{2}:[0-9]{2}:[0-9]{2}: .*"))))
      << FWindows.Label4.Caption;
  EXPECT_EQ(FWindows.Label4.Caption.substr(std::string("Last sync 12:00:00: ").size() - (brought ? 0 : 1)),
            brought ? std::string(c.LastSync) + "; " + FServer.Address() + ", plain SNTP, not authenticated"
                    : std::string(c.LastSync));
  EXPECT_EQ(FWindows.Label4.Hint, FWindows.Label4.Caption);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Form1StatusTest,
    testing::Values(StatusCase{"agrees", SameTime, true, "No needs to sync time", TLogLevel::Info,
                               "no need, the clocks agree to the millisecond", "in step (+0.000 s)"},
                    StatusCase{"differs", FiveSecondsAhead, true, "Sync time successfully!", TLogLevel::Notice,
                               "clock set, hardware clock follows", "clock set +5.000 s"},
                    StatusCase{"refusedClockChange", FiveSecondsAhead, false, "Sync time fail!", TLogLevel::Warning,
                               "clock not set: only root and members of the group quorvel may set the clock: sudo adduser "
                               "tester quorvel, then log in again",
                               "not set: only root and members of the group quorvel may set the clock"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Form1Test, SyncLeavesALineWithTheServerItsAddressAndTheOffset) {
  FRespond = AnswerWith(FiveSecondsAhead, FiveSecondsAhead);
  Sync();
  ASSERT_EQ(FWindows.Record.Lines.size(), 1u);
  EXPECT_EQ(FWindows.Record.Lines[0].Text,
            FServer.Address() + " (" + FServer.Address() + "): stratum 1, offset +5.000 s, delay 0.000 s: clock set, hardware clock follows");
}

// A resume or the network's return, while the automatic sync is on, syncs once the
// network has settled: a burst of them is one sync, and the interval counts again from
// it. With the automatic sync off the window doesn't even watch.
TEST_F(Form1Test, WakeWithTheAutomaticSyncOnSyncsOnceAfterTheNetworkSettles) {
  FRespond = AnswerWith(SameTime, SameTime);
  FWindows.Window.Wake();
  EXPECT_FALSE(FWindows.Window.WatchingWakes);
  EXPECT_FALSE(FWindows.WakeTicks.Running);

  FWindows.CheckBox1.Click();
  ASSERT_TRUE(FWindows.Window.WatchingWakes);
  const int timerStarts = FWindows.Timer1.Starts;
  const int waitStarts = FWindows.WakeTicks.Starts;
  for (int wake = 0; wake < 3; ++wake) FWindows.Window.Wake();
  EXPECT_TRUE(FWindows.WakeTicks.Running);
  EXPECT_EQ(FWindows.WakeTicks.Starts, waitStarts + 1);
  EXPECT_EQ(FWindows.WakeTicks.Interval, 2000);
  EXPECT_EQ(FServer.Requests(), 0);

  FWindows.WakeTicks.Tick();

  EXPECT_EQ(FServer.Requests(), 1);
  EXPECT_EQ(Status(), "No needs to sync time");
  EXPECT_EQ(FWindows.Timer1.Starts, timerStarts + 1);
  EXPECT_TRUE(FWindows.Timer1.Running);

  FWindows.CheckBox1.Click();
  EXPECT_FALSE(FWindows.Window.WatchingWakes);
}

struct HoldOffCase {
  const char* Name;
  const char* Interval;  // the automatic sync's, in milliseconds
  int HoldOff;           // how long after a wake's sync other wakes bring none
  friend void PrintTo(const HoldOffCase& c, std::ostream* os) { *os << c.Name; }
};

class Form1WakeHoldOffTest : public Form1Test, public testing::WithParamInterface<HoldOffCase> {};

// A network that renews its addresses every few seconds wakes the window each time:
// after a wake's sync, other wakes bring none for the interval, or a minute where that
// is longer; after it, the next wake syncs again.
TEST_P(Form1WakeHoldOffTest, OneWakeSyncForTheIntervalOrAMinute) {
  FRespond = AnswerWith(SameTime, SameTime);
  FWindows.CheckBox1.Click();
  FWindows.Edit2.SetText(GetParam().Interval);
  FWindows.Edit2.Leave();
  FWindows.Window.Wake();
  FWindows.WakeTicks.Tick();
  ASSERT_EQ(FServer.Requests(), 1);

  EXPECT_TRUE(FWindows.WakeTicks.Running);
  EXPECT_EQ(FWindows.WakeTicks.Interval, GetParam().HoldOff);
  const int holdOffStarts = FWindows.WakeTicks.Starts;
  for (int refresh = 0; refresh < 5; ++refresh) FWindows.Window.Wake();
  EXPECT_EQ(FWindows.WakeTicks.Starts, holdOffStarts);
  FWindows.WakeTicks.Tick();
  EXPECT_EQ(FServer.Requests(), 1);
  EXPECT_FALSE(FWindows.WakeTicks.Running);

  FWindows.Window.Wake();
  EXPECT_EQ(FWindows.WakeTicks.Interval, 2000);
  FWindows.WakeTicks.Tick();
  EXPECT_EQ(FServer.Requests(), 2);
}

INSTANTIATE_TEST_SUITE_P(Intervals, Form1WakeHoldOffTest,
                         testing::Values(HoldOffCase{"shortInterval", "5000", 60000},
                                         HoldOffCase{"longInterval", "120000", 120000}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Each try that sets nothing takes the line above the status, with why in a few words;
// the last sync that brought a time stays in the line's hint, and so does the try until
// a sync brings a time again.
TEST_F(Form1Test, TryThatSetsNothingSaysWhyAndLeavesTheLastSyncInTheHint) {
  const NtpTimestamp twoHoursAhead = NtpAt(2020, 7, 19, 14, 0, 0, 0);
  struct TryCase {
    const char* Name;
    std::function<void()> Arrange;
    std::string Why;
  };
  const TryCase tries[] = {
      {"silent", [&] { FRespond = Silent(); }, "no server answered"},
      {"saidNo",
       [&] {
         FRespond = AnswerWith(twoHoursAhead, twoHoursAhead);
         FWindows.Application.Answer = false;
       },
       "you said no"},
      {"refused",
       [&] {
         FRespond = AnswerWith(FiveSecondsAhead, FiveSecondsAhead);
         FWindows.Application.AllowErrorBoxes = true;
         FClock.WriteSucceeds = false;
       },
       "only root and members of the group quorvel may set the clock"},
      {"unresolved",
       [&] {
         FWindows.Edit1.SetText(UnresolvableHost);
         FWindows.Application.AllowErrorBoxes = true;
       },
       "host not found"},
  };
  FRespond = AnswerWith(FiveSecondsAhead, FiveSecondsAhead);
  FWindows.Form1->IdSNTP1.SetReceiveTimeout(100);
  Sync();
  const std::string last = FWindows.Label4.Caption;
  ASSERT_NE(last.find("clock set +5.000 s"), std::string::npos) << last;

  for (const TryCase& c : tries) {
    SCOPED_TRACE(c.Name);
    c.Arrange();
    Sync();
    EXPECT_EQ(FWindows.Label4.Caption, "Last try 12:00:00: not set: " + c.Why);
    EXPECT_EQ(FWindows.Label4.Hint, last + "\n" + FWindows.Label4.Caption);
    FWindows.Edit1.SetText(FServer.Address());
    FClock.WriteSucceeds = true;
  }

  FRespond = AnswerWith(FiveSecondsAhead, FiveSecondsAhead);
  Sync();
  EXPECT_EQ(FWindows.Label4.Caption, last);
  EXPECT_EQ(FWindows.Label4.Hint, last);
}

TEST_F(Form1Test, ErrorOfTheSecondExchangeIsAFailureWithoutABox) {
  FRespond = Numbered([](int n, const TIdBytes& request) {
    TIdBytes reply = NtpReply(request, FiveSecondsAhead, FiveSecondsAhead);
    if (n == 1) reply.resize(49);
    return std::vector<FakeDatagram>{{reply}};
  });
  Sync();
  EXPECT_EQ(Status(), "Sync time fail!");
  EXPECT_TRUE(FWindows.Application.Boxes.empty());
}

TEST_F(Form1Test, NameThatDoesNotResolveShowsTheSocketErrorAndKeepsTheStatus) {
  FWindows.Edit1.SetText(UnresolvableHost);
  FWindows.Application.AllowErrorBoxes = true;

  Sync();

  ASSERT_EQ(FWindows.Application.Boxes.size(), 1u);
  EXPECT_EQ(FWindows.Application.Boxes[0].Text, "Socket Error # 11001\r\nHost not found.");
  EXPECT_EQ(FWindows.Application.Boxes[0].Title, "quorvel");
  EXPECT_EQ(Status(), "Start to sync time");
  ASSERT_EQ(FWindows.Record.Lines.size(), 1u);
  EXPECT_EQ(FWindows.Record.Lines[0].Text, UnresolvableHost + ": Socket Error # 11001: Host not found.");
  EXPECT_EQ(FWindows.Record.Lines[0].Level, TLogLevel::Warning);
}

// A server that says DENY gets no further request from the ticks, which fail; a
// click asks again.
TEST_F(Form1Test, AfterADenialTicksSendNothingAndAClickAsksAgain) {
  FRespond = [](const TIdBytes& request) { return std::vector<FakeDatagram>{{NtpKiss(request, "DENY")}}; };
  FWindows.CheckBox1.Click();
  TypeInterval(U"20");

  for (int tick = 0; tick < 6; ++tick) FWindows.Timer1.Tick();
  FWindows.CheckBox1.Click();

  EXPECT_EQ(FServer.Requests(), 1);
  EXPECT_EQ(Status(), "Sync time fail!");
  // A tick that asks nothing has no exchange to report.
  EXPECT_EQ(FWindows.Panel1.Hint,
            FServer.Address() +
                ": no automatic requests: the server sent Kiss-o'-Death DENY; click Sync or change the server to ask again");

  Sync();
  EXPECT_EQ(FServer.Requests(), 2);
}

TEST_F(Form1Test, RunAfterTheCloseRequestOnlyClearsTheStatus) {
  FRespond = AnswerWith(FiveSecondsAhead, FiveSecondsAhead);
  FWindows.Panel1.SetCaption("earlier");
  Form().closingFlag = true;
  Form().Button1Click(&FWindows.Button1);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(FServer.Requests(), 0);
}

TEST_F(Form1Test, CloseDuringARunWaitsForItsEndWithTheWindowShown) {
  Form().IdSNTP1.SetReceiveTimeout(300);
  bool closedAtOnce = true;
  FWindows.Application.Post([&] { closedAtOnce = FWindows.Window.RequestClose(); });

  Sync();

  EXPECT_FALSE(closedAtOnce);
  EXPECT_TRUE(Form().closingFlag);
  EXPECT_EQ(Status(), "Sync time fail!");
  EXPECT_EQ(FServer.Requests(), 2);
  // The window closes at its next turn, now that the run is over.
  EXPECT_FALSE(FWindows.Window.Closed);
  FWindows.Application.ProcessMessages();
  EXPECT_TRUE(FWindows.Window.Closed);
}

// The user consented to the end of the session, which was then cancelled: the window
// works as before, and a run that was under way doesn't close it when it ends.
TEST_F(Form1Test, CancelledSessionEndLeavesTheWindowWorking) {
  Form().IdSNTP1.SetReceiveTimeout(300);
  FWindows.Application.Post([&] {
    FWindows.Window.RequestClose();
    FWindows.Window.CancelSessionEnd();
  });
  Sync();
  FWindows.Application.ProcessMessages();
  EXPECT_FALSE(FWindows.Window.Closed);
  EXPECT_FALSE(Form().closingFlag);

  FRespond = AnswerWith(SameTime, SameTime);
  Sync();
  EXPECT_EQ(Status(), "No needs to sync time");
}

// Enter presses the Sync button when it has the focus, as on any button, and does
// nothing elsewhere; Escape does nothing on the main window.
struct DialogKeyCase {
  const char* Name;
  TDialogKey Key;
  bool SyncFocused;
  int Requests;
  friend void PrintTo(const DialogKeyCase& c, std::ostream* os) { *os << c.Name; }
};

class Form1DialogKeyTest : public Form1Test, public testing::WithParamInterface<DialogKeyCase> {};

TEST_P(Form1DialogKeyTest, OnlyEnterOnTheFocusedSyncButtonSyncs) {
  FRespond = AnswerWith(SameTime, SameTime);
  FWindows.Button1.HasFocus = GetParam().SyncFocused;
  FWindows.Window.PressDialogKey(GetParam().Key);
  EXPECT_EQ(FServer.Requests(), GetParam().Requests);
  EXPECT_EQ(FWindows.About.Window.Showings, 0);
  EXPECT_FALSE(FWindows.Window.Closed);
}

INSTANTIATE_TEST_SUITE_P(Keys, Form1DialogKeyTest,
                         testing::Values(DialogKeyCase{"EnterInAField", TDialogKey::Enter, false, 0},
                                         DialogKeyCase{"EnterOnSync", TDialogKey::Enter, true, 1},
                                         DialogKeyCase{"EscapeInAField", TDialogKey::Escape, false, 0},
                                         DialogKeyCase{"EscapeOnSync", TDialogKey::Escape, true, 0}),
                         [](const testing::TestParamInfo<DialogKeyCase>& info) {
                           return std::string(info.param.Name);
                         });

// A click or a tick that arrives during a run starts none of its own.
class Form1NoNestingTest : public Form1Test, public testing::WithParamInterface<bool> {};

TEST_P(Form1NoNestingTest, ClickOrTickDuringARunIsDropped) {
  Form().IdSNTP1.SetReceiveTimeout(300);
  FWindows.CheckBox1.Click();
  const bool tick = GetParam();
  FWindows.Application.Post([&] { tick ? FWindows.Timer1.Tick() : FWindows.Button1.Click(); });
  Sync();
  EXPECT_EQ(FServer.Requests(), 2);
}

INSTANTIATE_TEST_SUITE_P(During, Form1NoNestingTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Tick" : "Click"; });

TEST_F(Form1Test, TickingTheBoxArmsTheTimerWithoutSyncingAtOnce) {
  FWindows.CheckBox1.Click();
  EXPECT_TRUE(Form().Timer1.Enabled());
  EXPECT_TRUE(Form().Timer1.Ticking());
  EXPECT_EQ(Form().Timer1.Interval(), 5000);
  EXPECT_TRUE(FWindows.Timer1.Running);
  EXPECT_EQ(FWindows.Timer1.Interval, 5000);
  EXPECT_TRUE(FWindows.Edit2.Enabled());
  EXPECT_TRUE(FWindows.UpDown1.Enabled());
  EXPECT_TRUE(FWindows.Panel1.Captions.empty());
  EXPECT_EQ(FServer.Requests(), 0);

  FWindows.CheckBox1.Click();
  EXPECT_FALSE(Form().Timer1.Enabled());
  EXPECT_FALSE(FWindows.Timer1.Running);
  EXPECT_FALSE(FWindows.Edit2.Enabled());
  EXPECT_FALSE(FWindows.UpDown1.Enabled());
}

TEST_F(Form1Test, EveryTickRunsTheSyncCommandWithNoSender) {
  FRespond = AnswerWith(FiveSecondsAhead, FiveSecondsAhead);
  FWindows.CheckBox1.Click();
  FWindows.Timer1.Tick();
  FWindows.Timer1.Tick();
  EXPECT_EQ(FServer.Requests(), 4);
  EXPECT_EQ(Status(), "Sync time successfully!");
}

TEST_F(Form1Test, IntervalZeroArmsTheTimerButNeverTicks) {
  FWindows.CheckBox1.Click();
  TypeInterval(U"0");
  EXPECT_TRUE(Form().Timer1.Enabled());
  EXPECT_EQ(Form().Timer1.Interval(), 0);
  EXPECT_FALSE(Form().Timer1.Ticking());
  EXPECT_FALSE(FWindows.Timer1.Running);
}

// Every release in the field restarts the countdown, wherever the key's press went (the
// Tab that moved the focus into the field, an arrow key after its step).
TEST_F(Form1Test, EveryKeyReleaseRestartsTheCountdown) {
  FWindows.CheckBox1.Click();
  TypeInterval(U"150");
  const int starts = FWindows.Timer1.Starts;
  for (const TKeyCode key : {9, 38, 40, 35, 35, 16}) FWindows.Edit2.ReleaseKey(key);
  EXPECT_EQ(FWindows.Timer1.Starts, starts + 6);
  EXPECT_TRUE(FWindows.Timer1.Running);
  EXPECT_EQ(FWindows.Timer1.Interval, 150);
}

// The Enter that closes the error box is released in the field: that release, and
// only that one, re-arms nothing, so the box doesn't open again at once.
TEST_F(Form1Test, ReleaseOfTheKeyThatClosedAnErrorBoxRearmsNothing) {
  constexpr TKeyCode Enter = 13;
  FWindows.CheckBox1.Click();
  FWindows.Application.AllowErrorBoxes = true;
  FWindows.Application.KeysHeldFromTheBox = {Enter};
  TypeInterval(U"\b");
  ASSERT_EQ(FWindows.Application.Boxes.size(), 1u);

  FWindows.Edit2.ReleaseKey(Enter);
  EXPECT_EQ(FWindows.Application.Boxes.size(), 1u);
  FWindows.Application.KeysHeldFromTheBox.clear();
  FWindows.Edit2.ReleaseKey(Enter);
  EXPECT_EQ(FWindows.Application.Boxes.size(), 2u);
}

// What Edit2KeyPress lets through of each typed character: digits, Backspace and
// Enter; everything else, control characters and letters beyond ASCII included, is
// discarded.
struct FilterCase {
  const char* Name;
  char32_t Key;
  bool Passes;
  friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.Name; }
};

class Form1KeyFilterTest : public Form1Test, public testing::WithParamInterface<FilterCase> {};

TEST_P(Form1KeyFilterTest, OnlyDigitsBackspaceAndEnterPass) {
  char32_t key = GetParam().Key;
  Form().Edit2KeyPress(key);
  EXPECT_EQ(key, GetParam().Passes ? GetParam().Key : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Form1KeyFilterTest,
    testing::Values(FilterCase{"Zero", U'0', true}, FilterCase{"Nine", U'9', true},
                    FilterCase{"Backspace", U'\b', true}, FilterCase{"Enter", U'\r', true},
                    FilterCase{"Letter", U'a', false}, FilterCase{"Blank", U' ', false},
                    FilterCase{"Minus", U'-', false}, FilterCase{"Plus", U'+', false},
                    FilterCase{"Point", U'.', false}, FilterCase{"Escape", U'\x1b', false},
                    FilterCase{"Tab", U'\t', false}, FilterCase{"Delete", U'\x7f', false},
                    FilterCase{"Nul", U'\0', false}, FilterCase{"LetterBeyondAscii", U'é', false},
                    FilterCase{"ArabicIndicDigit", U'\x0663', false},
                    FilterCase{"FullwidthDigit", U'\xFF11', false}, FilterCase{"Emoji", U'\x1F600', false}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.Name); });

TEST_F(Form1Test, ArrowsStepByAThousandAndRearm) {
  FWindows.CheckBox1.Click();
  const int starts = FWindows.Timer1.Starts;
  FWindows.UpDown1.Click(+1);
  EXPECT_EQ(FWindows.Edit2.Text(), "6000");
  EXPECT_EQ(Form().Timer1.Interval(), 6000);
  FWindows.UpDown1.Click(+1);
  EXPECT_EQ(FWindows.Edit2.Text(), "7000");
  FWindows.UpDown1.Click(-1);
  FWindows.UpDown1.Click(-1);
  EXPECT_EQ(FWindows.Edit2.Text(), "5000");
  EXPECT_EQ(Form().Timer1.Interval(), 5000);
  EXPECT_EQ(FWindows.Timer1.Starts, starts + 4);
}

// The arrows stand at the field's number whoever changed it, within their bounds, and
// where the last step left them while the field holds no number.
TEST_F(Form1Test, ArrowsStandAtTheFieldsNumber) {
  EXPECT_EQ(FWindows.UpDown1.Position, 5000);
  FWindows.CheckBox1.Click();
  TypeInterval(U"7000");
  EXPECT_EQ(FWindows.UpDown1.Position, 7000);
  FWindows.UpDown1.Click(+1);
  EXPECT_EQ(FWindows.UpDown1.Position, 8000);
  FWindows.Edit2.Paste("0");
  EXPECT_EQ(FWindows.UpDown1.Position, 1);
  FWindows.Edit2.Paste("2000000000");
  EXPECT_EQ(FWindows.UpDown1.Position, 999999999);
  FWindows.Edit2.Paste("12x");
  EXPECT_EQ(FWindows.UpDown1.Position, 8000);
}

TEST_F(Form1Test, StepAtABoundChangesNothing) {
  FWindows.CheckBox1.Click();
  TypeInterval(U"1");
  const int starts = FWindows.Timer1.Starts;
  FWindows.UpDown1.Click(-1);
  EXPECT_EQ(FWindows.Edit2.Text(), "1");
  EXPECT_EQ(FWindows.Timer1.Starts, starts);
  TypeInterval(U"999999500");
  const int typed = FWindows.Timer1.Starts;
  FWindows.UpDown1.Click(+1);
  EXPECT_EQ(FWindows.Edit2.Text(), "999999999");
  FWindows.UpDown1.Click(+1);
  EXPECT_EQ(FWindows.Edit2.Text(), "999999999");
  EXPECT_EQ(FWindows.Timer1.Starts, typed + 1);
}

TEST_F(Form1Test, EmptiedFieldShowsTheErrorAndTheBoxResumesTheLastInterval) {
  FWindows.CheckBox1.Click();
  TypeInterval(U"7000");
  FWindows.Application.AllowErrorBoxes = true;
  TypeInterval(U"\b");

  ASSERT_EQ(FWindows.Application.Boxes.size(), 1u);
  EXPECT_EQ(FWindows.Application.Boxes[0].Text, "'' is not a valid integer value.");
  EXPECT_FALSE(Form().Timer1.Enabled());

  FWindows.CheckBox1.Click();
  FWindows.CheckBox1.Click();
  EXPECT_TRUE(Form().Timer1.Ticking());
  EXPECT_EQ(Form().Timer1.Interval(), 7000);
  EXPECT_EQ(FWindows.Edit2.Text(), "");
}

TEST_F(Form1Test, LeavingAFieldThatIsNoNumberKeepsTheFocusThereWithItsTextSelected) {
  FWindows.CheckBox1.Click();
  FWindows.Edit2.Paste("12x");  // the key filter never saw it
  FWindows.Application.AllowErrorBoxes = true;
  int focusTakenBeforeTheBox = 0;
  bool selectedBeforeTheBox = false;
  FWindows.Application.WhileBoxIsOpen = [&] {
    focusTakenBeforeTheBox = FWindows.Edit2.FocusTaken;
    selectedBeforeTheBox = FWindows.Edit2.AllSelected();
  };

  FWindows.Edit2.Leave();

  ASSERT_EQ(FWindows.Application.Boxes.size(), 1u);
  EXPECT_EQ(FWindows.Application.Boxes[0].Text, "'12x' is not a valid integer value.");
  EXPECT_EQ(focusTakenBeforeTheBox, 1);
  EXPECT_TRUE(selectedBeforeTheBox);
  EXPECT_FALSE(Form().Timer1.Enabled());
}

// Ticks go on while an error box is open, but they start no sync, so boxes never
// stack. The name doesn't resolve, so every sync would open a box.
TEST_F(Form1Test, TicksWhileAnErrorBoxIsOpenOpenNoOther) {
  FWindows.Edit1.SetText(UnresolvableHost);
  FWindows.CheckBox1.Click();
  TypeInterval(U"20");
  FWindows.Application.AllowErrorBoxes = true;
  // Only the first box gets the ticks: a box opened by one of them fails the test at
  // once instead of ticking in turn.
  bool ticking = false;
  FWindows.Application.WhileBoxIsOpen = [&] {
    if (ticking) return;
    ticking = true;
    for (int tick = 0; tick < 25; ++tick) FWindows.Timer1.Tick();
    ticking = false;
  };

  FWindows.Timer1.Tick();

  EXPECT_EQ(FWindows.Application.Boxes.size(), 1u);
  // Once the box is closed, the next tick syncs again.
  FWindows.Timer1.Tick();
  EXPECT_EQ(FWindows.Application.Boxes.size(), 2u);
}

// What the About window shows is its own test's.
TEST_F(Form1Test, AboutMenuItemShowsTheAboutWindowEachTime) {
  FWindows.About1.Click();
  FWindows.About1.Click();
  EXPECT_EQ(FWindows.About.Window.Showings, 2);
}

}  // namespace
