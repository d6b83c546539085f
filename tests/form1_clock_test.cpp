// What the window says of this clock beyond a sync: the other keepers of it, its steps
// by other programs, and the History window's figures; with fake controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>

#include "ClockKeeperStandIn.h"
#include "FakeControls.h"
#include "FakeNtpServer.h"
#include "TestSupport.h"

namespace {

using namespace std::chrono_literals;

// The real clock, shifted, set by the window's syncs as a clock would be; the server is
// 5 s ahead of it at first.
class Form1ClockTest : public testing::Test {
protected:
  Form1ClockTest() { FWindows.Edit1.SetText(FServer.Address()); }
  void Sync() { FWindows.Button1.Click(); }
  std::vector<std::string> RecordTexts() const {
    std::vector<std::string> texts;
    for (const FakeRecord::Line& line : FWindows.Record.Lines) texts.push_back(line.Text);
    return texts;
  }
  bool Recorded(const std::string& text) const {
    const std::vector<std::string> texts = RecordTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  ShiftedRealClock FClock{-5000ms};
  FakeNtpServer FServer{[](const TIdBytes& request) {
    const NtpTimestamp now = NtpNow(0ns);
    return std::vector<FakeDatagram>{{NtpReply(request, now, now)}};
  }};
  FakeWindows FWindows{FServer.Port()};
};

// The system's notice comes for the window's own step too, during the run or after it:
// neither is a move by another. Another program's step is said in the line and the
// record, and the next sync takes the line again.
TEST_F(Form1ClockTest, StepOfAnotherProgramIsSaidAndTheWindowsOwnIsNot) {
  FWindows.Application.Post([this] { FWindows.Window.ClockChanged(); });
  Sync();
  ASSERT_EQ(FClock.Settings.size(), 1u);
  FWindows.Window.ClockChanged();
  const std::string synced = FWindows.Label4.Caption;
  ASSERT_EQ(synced.rfind("Last sync ", 0), 0u) << synced;
  for (const std::string& text : RecordTexts()) EXPECT_EQ(text.find("moved"), std::string::npos) << text;

  FClock.Move(-3214ms);
  FWindows.Window.ClockChanged();

  const std::regex moved("the clock was moved by another program at [0-9]{2}:[0-9]{2}:[0-9]{2}: -3\\.2[01][0-9] s");
  EXPECT_TRUE(std::regex_match(FWindows.Label4.Caption, moved)) << FWindows.Label4.Caption;
  ASSERT_FALSE(FWindows.Record.Lines.empty());
  EXPECT_EQ(FWindows.Record.Lines.back().Text, FWindows.Label4.Caption);
  EXPECT_EQ(FWindows.Record.Lines.back().Level, TLogLevel::Warning);
  EXPECT_EQ(FWindows.Label4.Hint, synced + "\n" + FWindows.Label4.Caption);
  // A notice with no step after it says nothing more.
  const std::size_t lines = FWindows.Record.Lines.size();
  FWindows.Window.ClockChanged();
  EXPECT_EQ(FWindows.Record.Lines.size(), lines);

  Sync();
  EXPECT_EQ(FWindows.Label4.Caption.rfind("Last sync ", 0), 0u) << FWindows.Label4.Caption;
  EXPECT_EQ(FWindows.Label4.Hint.find("moved"), std::string::npos) << FWindows.Label4.Hint;
}

// Said once in the record, before the sync's own line, and kept in the line's hint.
TEST_F(Form1ClockTest, AnotherKeeperOfTheClockIsSaidOnce) {
  const ClockKeeperStandIn keeper;
  Sync();
  Sync();
  const std::vector<std::string> texts = RecordTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), ClockKeeperStandIn::Words);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), ClockKeeperStandIn::Words), 1);
  EXPECT_NE(FWindows.Label4.Hint.find(std::string("\n") + ClockKeeperStandIn::Words), std::string::npos)
      << FWindows.Label4.Hint;
}

TEST_F(Form1ClockTest, NoOtherKeeperNoWord) {
  Sync();
  for (const std::string& text : RecordTexts()) EXPECT_EQ(text.find("keeps this clock"), std::string::npos) << text;
  EXPECT_EQ(FWindows.Label4.Hint, FWindows.Label4.Caption);
}

// The menu item shows the History window with the run's figures, and the list of them
// again while it is open and a sync ends.
TEST_F(Form1ClockTest, HistoryWindowShowsTheSyncsOfTheRun) {
  FWindows.History1.Click();
  ASSERT_EQ(FWindows.History.Window.Showings, 1);
  EXPECT_EQ(FWindows.History.Figures.Lines, std::vector<std::string>{"no sync yet in this run"});

  Sync();
  FClock.Move(1500ms);
  FWindows.Window.ClockChanged();
  FWindows.History.Window.WhileShown = [this] { Sync(); };
  FWindows.History1.Click();

  const std::vector<std::string>& lines = FWindows.History.Figures.Lines;
  ASSERT_EQ(lines.size(), 5u) << testing::PrintToString(lines);
  // Each figure to the millisecond the readings may lose.
  EXPECT_TRUE(std::regex_search(lines[0], std::regex(FServer.Address() + ": offset \\+(4\\.99|5\\.00)[0-9] s"))) << lines[0];
  EXPECT_TRUE(std::regex_search(lines[1], std::regex("clock set \\+(4\\.99|5\\.00)[0-9] s"))) << lines[1];
  EXPECT_TRUE(std::regex_search(lines[2], std::regex("the clock was moved by another program: \\+1\\.(49|50)[0-9] s")))
      << lines[2];
  EXPECT_TRUE(std::regex_search(lines[3], std::regex(": offset -1\\.(49|50)[0-9] s"))) << lines[3];
  EXPECT_TRUE(std::regex_search(lines[4], std::regex("clock set -1\\.(49|50)[0-9] s"))) << lines[4];
  const THistoryFigures& figures = FWindows.History.Plot.Figures;
  EXPECT_EQ(figures.Points.size(), 2u);
  EXPECT_EQ(figures.Sets.size(), 2u);
  EXPECT_EQ(figures.Moves.size(), 1u);
}

}  // namespace
