#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FakeControls.h"
#include "TestSupport.h"
#include "ui/KeptSettings.h"
#include "ui/Unit1Design.h"

namespace {

// What one run keeps, the next starts with: the servers, the interval and the
// automatic sync, which then ticks at the kept interval.
TEST(KeptSettingsTest, WhatOneRunChangesTheNextStartsWith) {
  FakeSettings kept;
  {
    FakeWindows first(NTPPort, &kept);
    EXPECT_EQ(kept.Writes, 0) << "a start wrote what it read";
    first.Edit1.SetText("nts://a.example nts://b.example");
    first.CheckBox1.Click();
    first.Edit2.SelectAll();
    first.Edit2.Type(U"7000");
  }
  const FakeWindows next(NTPPort, &kept);
  EXPECT_EQ(next.Edit1.Text(), "nts://a.example nts://b.example");
  EXPECT_EQ(next.Edit2.Text(), "7000");
  EXPECT_TRUE(next.CheckBox1.Checked());
  EXPECT_TRUE(next.Edit2.Enabled());
  EXPECT_TRUE(next.Timer1.Running);
  EXPECT_EQ(next.Timer1.Interval, 7000);
  EXPECT_TRUE(next.Record.Lines.empty());
}

// A field left empty holds the default servers at the next start, as its tooltip says
// while it is empty.
TEST(KeptSettingsTest, AServerFieldLeftEmptyBringsTheDefaultBack) {
  FakeSettings kept;
  {
    FakeWindows first(NTPPort, &kept);
    first.Edit1.SetText("");
    EXPECT_EQ(first.Edit1.Hint,
              "Left empty, the field holds the default servers again at the next start:\nnts://time.cloudflare.com\n"
              "nts://any.time.nl\nnts://nts.netnod.se\nnts://ptbtime1.ptb.de");
  }
  const FakeWindows next(NTPPort, &kept);
  EXPECT_EQ(next.Edit1.Text(), Form1Design::DefaultServer);
}

struct UnreadableCase {
  const char* Name;
  std::map<std::string, std::string> Kept;
  std::map<std::string, std::string> Damage;
  const char* Said;  // the record's line of it
  friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.Name; }
};

class UnreadableSettingTest : public testing::TestWithParam<UnreadableCase> {};

// A setting that can't be read, or is out of range, gives the design's value, and the
// record says which and why; the window starts as it would with nothing kept.
TEST_P(UnreadableSettingTest, FallsBackToTheDesignAndTheRecordSaysSo) {
  FakeSettings kept;
  kept.Kept = GetParam().Kept;
  kept.Damage = GetParam().Damage;
  const FakeWindows windows(NTPPort, &kept);
  EXPECT_EQ(windows.Edit1.Text(), Form1Design::DefaultServer);
  EXPECT_EQ(windows.Edit2.Text(), "5000");
  EXPECT_FALSE(windows.CheckBox1.Checked());
  EXPECT_FALSE(windows.Timer1.Running);
  ASSERT_EQ(windows.Record.Lines.size(), 1u);
  EXPECT_EQ(windows.Record.Lines[0].Text, std::string("settings: ") + GetParam().Said);
  EXPECT_EQ(windows.Record.Lines[0].Level, TLogLevel::Warning);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, UnreadableSettingTest,
    testing::Values(
        UnreadableCase{"intervalNoNumber", {{"interval", "abc"}}, {},
                       "the kept interval, 'abc', is no number of milliseconds: 5000 ms is used"},
        UnreadableCase{"intervalNegative", {{"interval", "-5"}}, {},
                       "the kept interval, '-5', is no number of milliseconds: 5000 ms is used"},
        UnreadableCase{"intervalTooLarge", {{"interval", "99999999999"}}, {},
                       "the kept interval, '99999999999', is no number of milliseconds: 5000 ms is used"},
        UnreadableCase{"automaticNeither", {{"automatic", "yes"}}, {},
                       "the kept automatic sync, 'yes', is neither true nor false: the automatic sync is off"},
        UnreadableCase{"serversTooLong", {{"servers", std::string(5000, 'a')}}, {},
                       "the kept servers are 5000 characters long, no list of servers: the default servers are used"},
        UnreadableCase{"damagedFile", {{"servers", "a.example"}},
                       {{"servers", "the settings file /home/u/.config/Quorvel/quorvel.conf can't be read"}},
                       "the settings file /home/u/.config/Quorvel/quorvel.conf can't be read: the default servers are "
                       "used"}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.Name); });

// The interval is kept only as a number the field can hold; what it holds meanwhile
// (empty after Backspace) leaves the last one kept.
TEST(KeptSettingsTest, KeepsOnlyAnIntervalTheFieldCanHold) {
  FakeSettings kept;
  for (const char* text : {"8000", "", "0", "x1"}) KeepInterval(kept, text);
  EXPECT_EQ(kept.Kept.at("interval"), "0");
  EXPECT_EQ(kept.Writes, 2);
}

}  // namespace
