#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "FakeControls.h"
#include "FakeNtpServer.h"
#include "SntpProbe.h"
#include "TestSupport.h"
#include "sntp/IdStepRule.h"
#include "sntp/IdServerGroup.h"

namespace {

using namespace std::chrono_literals;

constexpr auto Years = [](int count) { return std::chrono::milliseconds(std::chrono::years(count)); };

// How close a set clock must come to the server's time.
constexpr std::chrono::milliseconds Tolerance(200);

struct StepCase {
  const char* Name;
  std::chrono::milliseconds ServerAhead;  // the plain server's time, from the true time (this clock's)
  bool Click;                             // a click on Sync; else a tick
  std::optional<bool> Answer;             // the user's answer; nothing when no question may come
  const char* Status;
  bool Set;
  std::string Said;   // the record line holds this
  std::string Asked;  // the question holds this
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.Name; }
};

class StepRuleTest : public testing::TestWithParam<StepCase> {};

// Through the window's handlers: a click asks before a change over 1000 s from one
// plain server, a tick never makes one, and the edge is 1000 s either way.
TEST_P(StepRuleTest, ChangeOverThousandSecondsNeedsAPersonsWord) {
  const StepCase& c = GetParam();
  ShiftedRealClock clock(0s);
  const FakeNtpServer server(AnswerAhead(c.ServerAhead));
  FakeWindows windows{server.Port()};
  windows.Application.Answer = c.Answer;
  windows.Edit1.SetText(server.Address());

  if (c.Click) {
    windows.Button1.Click();
  } else {
    windows.CheckBox1.Click();
    windows.Timer1.Tick();
  }

  EXPECT_EQ(windows.Panel1.Caption(), c.Status);
  ASSERT_FALSE(windows.Record.Lines.empty());
  EXPECT_NE(windows.Record.Lines.back().Text.find(c.Said), std::string::npos) << windows.Record.Lines.back().Text;
  EXPECT_EQ(windows.Panel1.Hint, windows.Record.Lines.back().Text);
  ASSERT_EQ(windows.Application.Questions.size(), c.Answer ? 1u : 0u);
  if (c.Answer) {
    EXPECT_NE(windows.Application.Questions[0].Text.find(c.Asked), std::string::npos)
        << windows.Application.Questions[0].Text;
  }
  ASSERT_EQ(clock.Settings.size(), c.Set ? 1u : 0u);
  if (c.Set) {
    EXPECT_LT(std::chrono::abs(clock.Settings[0].Error() - c.ServerAhead), Tolerance)
        << clock.Settings[0].Error().count();
  }
}

const std::string Plain = ", plain SNTP, not authenticated: anyone on the network path can send such an answer";

INSTANTIATE_TEST_SUITE_P(
    Changes, StepRuleTest,
    testing::Values(
        StepCase{"fiveYearsAheadYes", Years(5), true, true, "Sync time successfully!", true,
                 "clock set at the user's word, hardware clock follows",
                 "This computer's clock is 5 years behind.\n\nSource: 127.0.0.1" + Plain + "\nThe time given: "},
        StepCase{"fiveYearsAheadNo", Years(5), true, false, "Sync time fail!", false,
                 "a change of the clock by 5 years forward (127.0.0.1" + Plain + ") not made: the user said no",
                 "Set the clock 5 years forward? "},
        StepCase{"fiveYearsAheadAtATick", Years(5), false, std::nullopt, "Sync time fail!", false,
                 "a change of the clock by 5 years forward (127.0.0.1" + Plain +
                     ") needs a person's word: an automatic sync doesn't make it; a click on Sync can",
                 ""},
        StepCase{"twentyYearsBehindYes", -Years(20), true, true, "Sync time successfully!", true,
                 "clock set at the user's word", "This computer's clock is 20 years ahead."},
        StepCase{"twoHoursBehindYes", -2h, true, true, "Sync time successfully!", true, "clock set at the user's word",
                 "Set the clock 2 hours back? "},
        StepCase{"twoHoursBehindNo", -2h, true, false, "Sync time fail!", false, "not made: the user said no",
                 "This computer's clock is 2 hours ahead."},
        StepCase{"twoHoursBehindAtATick", -2h, false, std::nullopt, "Sync time fail!", false,
                 "a change of the clock by 2 hours back", ""},
        StepCase{"thousandAndOneSecondsAhead", 1001s, true, false, "Sync time fail!", false,
                 "not made: the user said no", "This computer's clock is 17 minutes behind."},
        StepCase{"thousandAndOneSecondsBehindAtATick", -1001s, false, std::nullopt, "Sync time fail!", false,
                 "needs a person's word", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

struct EdgeCase {
  const char* Name;
  std::chrono::seconds ServerAhead;
  TSyncOutcome Outcome;
  friend void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.Name; }
};

class StepEdgeTest : public testing::TestWithParam<EdgeCase> {};

// The edge, to the millisecond: with the local clock standing still, a reply without
// delay gives the change exactly; a tick makes 1000 s either way and not 1001 s.
TEST_P(StepEdgeTest, TickMakesAThousandSecondsAndNoMore) {
  const EdgeCase& c = GetParam();
  const TUtcTime now = UtcAt(2027, 1, 2, 6, 0, 0, 0);
  FakeClock clock({now});
  const NtpTimestamp serverTime = NtpAt(now + c.ServerAhead);
  const FakeNtpServer server(AnswerWith(serverTime, serverTime));
  SntpProbe client(server, 200);
  TServerGroup group;

  const TSyncReport report = group.Sync(client.Host(), client, TSyncTrigger::Automatic, NoQuestion);

  EXPECT_EQ(report.Outcome, c.Outcome) << report.Reason;
  EXPECT_EQ(clock.Written.size(), c.Outcome == TSyncOutcome::Set ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Edges, StepEdgeTest,
                         testing::Values(EdgeCase{"thousandAhead", 1000s, TSyncOutcome::Set},
                                         EdgeCase{"thousandBehind", -1000s, TSyncOutcome::Set},
                                         EdgeCase{"thousandAndOneAhead", 1001s, TSyncOutcome::NotSet},
                                         EdgeCase{"thousandAndOneBehind", -1001s, TSyncOutcome::NotSet}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct WeighCase {
  const char* Name;
  double Change;  // seconds
  TStepWarrant Warrant;
  TSyncTrigger Trigger;
  TStepVerdict Verdict;  // the user, when asked, says yes
  double UnaskedSoFar = 0;  // seconds changed unasked within the day before
  friend void PrintTo(const WeighCase& c, std::ostream* os) { *os << c.Name; }
};

class WeighStepTest : public testing::TestWithParam<WeighCase> {};

// The rule itself: more than 1000 s needs a person unless a trusted majority warrants
// it; certificates valid at another time need one whatever the size.
TEST_P(WeighStepTest, AsksOnlyWhereTheRuleSays) {
  const WeighCase& c = GetParam();
  int asked = 0;
  const TStepQuestion question{"a source", {}, {}, c.Change, c.UnaskedSoFar};
  const TStepDecision decision = WeighStep(question, c.Warrant, c.Trigger, [&](const TStepQuestion&) {
    ++asked;
    return true;
  });
  EXPECT_EQ(decision.Verdict, c.Verdict);
  EXPECT_EQ(asked, c.Verdict == TStepVerdict::AtUsersWord ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, WeighStepTest,
    testing::Values(
        WeighCase{"thousandAtATick", 1000.0, TStepWarrant::Ordinary, TSyncTrigger::Automatic, TStepVerdict::Make},
        WeighCase{"thousandBackAtATick", -1000.0, TStepWarrant::Ordinary, TSyncTrigger::Automatic, TStepVerdict::Make},
        WeighCase{"aMillisecondMoreAtATick", 1000.001, TStepWarrant::Ordinary, TSyncTrigger::Automatic, TStepVerdict::NotAutomatic},
        WeighCase{"aMillisecondMoreBackAtAClick", -1000.001, TStepWarrant::Ordinary, TSyncTrigger::User, TStepVerdict::AtUsersWord},
        // The command line's answer is given beforehand, as --allow-big-step.
        WeighCase{"aMillisecondMoreFromTheCommandLine", 1000.001, TStepWarrant::Ordinary, TSyncTrigger::CommandLine,
                  TStepVerdict::AtUsersWord},
        WeighCase{"yearsFromATrustedMajorityAtATick", 1e9, TStepWarrant::TrustedMajority, TSyncTrigger::Automatic, TStepVerdict::Make},
        WeighCase{"secondsOutsideTheCertificatesAtATick", 1.0, TStepWarrant::CertificateDatesLeftForLater, TSyncTrigger::Automatic,
                  TStepVerdict::NotAutomatic},
        WeighCase{"secondsOutsideTheCertificatesAtAClick", -1.0, TStepWarrant::CertificateDatesLeftForLater, TSyncTrigger::User,
                  TStepVerdict::AtUsersWord},
        // Changes made unasked add up: past 1000 s within a day, a person decides.
        WeighCase{"addsUpToAThousand", 500.0, TStepWarrant::Ordinary, TSyncTrigger::Automatic, TStepVerdict::Make, 500.0},
        WeighCase{"addsUpPastAThousandAtATick", 500.001, TStepWarrant::Ordinary, TSyncTrigger::Automatic,
                  TStepVerdict::NotAutomatic, 500.0},
        WeighCase{"addsUpPastAThousandBackAtAClick", -999.0, TStepWarrant::Ordinary, TSyncTrigger::User,
                  TStepVerdict::AtUsersWord, -2.0},
        // Back and forth is no walk: what counts is how far they move the clock in all.
        WeighCase{"takesBackWhatWasMade", -999.0, TStepWarrant::Ordinary, TSyncTrigger::Automatic, TStepVerdict::Make, 999.0},
        WeighCase{"aTrustedMajorityWhateverWasMade", 999.0, TStepWarrant::TrustedMajority, TSyncTrigger::Automatic,
                  TStepVerdict::Make, 999.0}),
    [](const auto& info) { return std::string(info.param.Name); });

// A server 999 s ahead of this clock whatever it is set to (one party on the path can
// answer so at every sync): the first change is made unasked, the next, which would
// bring the day's changes past 1000 s, needs a person's word, in a later run as well;
// a change made at a person's word doesn't count.
TEST(UnaskedChangesTest, AddUpAcrossSyncsAndRunsToAThousandSecondsADay) {
  RecordingRealClock clock;
  const FakeNtpServer server(AnswerAhead(999s));
  const auto sync = [&](TSyncTrigger trigger, bool yes) {
    SntpProbe client(server, 300);
    TServerGroup run;  // a run of its own, as each quorvel --sync is
    return run.Sync(client.Host(), client, trigger, [yes](const TStepQuestion&) { return yes; });
  };

  const TSyncReport first = sync(TSyncTrigger::Automatic, false);
  EXPECT_EQ(first.Outcome, TSyncOutcome::Set) << first.Reason;
  const TSyncReport tick = sync(TSyncTrigger::Automatic, false);
  EXPECT_EQ(tick.Outcome, TSyncOutcome::NotSet);
  EXPECT_NE(tick.Reason.find("with the changes made unasked within a day 33 minutes forward in all, needs a person's "
                             "word: an automatic sync doesn't make it"),
            std::string::npos)
      << tick.Reason;
  const TSyncReport commandLine = sync(TSyncTrigger::CommandLine, false);
  EXPECT_EQ(commandLine.Outcome, TSyncOutcome::NotSet);
  EXPECT_NE(commandLine.Reason.find("needs a person's word: quorvel --sync makes it with --allow-big-step"),
            std::string::npos)
      << commandLine.Reason;
  const TSyncReport yes = sync(TSyncTrigger::User, true);
  EXPECT_EQ(yes.Outcome, TSyncOutcome::Set) << yes.Reason;
  EXPECT_EQ(clock.Settings.size(), 2u);
  ASSERT_EQ(StepLedger().Read().size(), 1u);
  EXPECT_NEAR(StepLedger().Read().front().Change, 999, 0.2);
}

// The question says how far the changes made unasked have moved the clock already.
TEST(UnaskedChangesTest, TheQuestionSaysWhatWasMadeUnasked) {
  const TStepQuestion question{"a source", {}, {}, 600, 999};
  EXPECT_NE(StepQuestionText(question).find("\nChanges made unasked within a day: 17 minutes forward\n"),
            std::string::npos)
      << StepQuestionText(question);
}

// The question is modal: ticks while it is open start no sync, so questions never stack;
// and Yes sets the time the server gives when the user answers, however long that took.
TEST(StepQuestionTest, TimeTheQuestionStaysOpenIsCountedInAndTicksWait) {
  ShiftedRealClock clock(0s);
  const FakeNtpServer server(AnswerAhead(Years(5)));
  FakeWindows windows{server.Port()};
  windows.Application.Answer = true;
  windows.Edit1.SetText(server.Address());
  windows.CheckBox1.Click();
  windows.Application.WhileBoxIsOpen = [&] {
    for (int tick = 0; tick < 3; ++tick) {
      windows.Timer1.Tick();
      std::this_thread::sleep_for(1s);
    }
  };

  windows.Button1.Click();

  EXPECT_EQ(windows.Application.Questions.size(), 1u);
  EXPECT_EQ(server.Requests(), 2);
  ASSERT_EQ(clock.Settings.size(), 1u);
  EXPECT_LT(std::chrono::abs(clock.Settings[0].Error() - Years(5)), Tolerance) << clock.Settings[0].Error().count();
}

// Once the program is asked to stop, no question holds it up: the answer is No.
TEST(StepQuestionTest, NoQuestionOpensWhileBoxesAreSuppressed) {
  ShiftedRealClock clock(0s);
  const FakeNtpServer server(AnswerAhead(Years(5)));
  FakeWindows windows{server.Port()};
  windows.Edit1.SetText(server.Address());
  SuppressErrorBoxes(true);

  windows.Button1.Click();

  SuppressErrorBoxes(false);
  EXPECT_TRUE(windows.Application.Questions.empty());
  EXPECT_EQ(windows.Panel1.Caption(), "Sync time fail!");
  EXPECT_TRUE(clock.Settings.empty());
}

}  // namespace
