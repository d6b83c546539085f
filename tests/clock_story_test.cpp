// The line above the status with its tooltip, the drift estimate, the steps of others
// and the history's figures: each from a table of syncs, without a window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ui/ClockKeepers.h"
#include "ui/ClockMoves.h"
#include "ui/Drift.h"
#include "ui/History.h"
#include "ui/LastSync.h"

namespace {

using namespace std::chrono_literals;

TSystemTime At(int hour, int minute, int second) {
  TSystemTime at{};
  at.wYear = 2027;
  at.wMonth = 1;
  at.wDay = 4;
  at.wHour = static_cast<std::uint16_t>(hour);
  at.wMinute = static_cast<std::uint16_t>(minute);
  at.wSecond = static_cast<std::uint16_t>(second);
  return at;
}

// A sync of one server that found the clock `offset` seconds behind, and moved it by
// `change`.
TSyncReport Report(double offset, double change, double halfWidth = 0.002) {
  TSyncReport report;
  report.Outcome = change != 0 ? TSyncOutcome::Set : TSyncOutcome::NotNeeded;
  report.Offset = offset;
  report.ClockChange = change;
  report.Source = "time.example.com, plain SNTP, not authenticated";
  TServerAnswer answer;
  answer.Server = "time.example.com";
  answer.State = TServerState::Answered;
  answer.Offset = offset;
  answer.Interval = TOffsetInterval{offset - halfWidth, offset + halfWidth};
  report.Answers.push_back(answer);
  return report;
}

TEST(DriftEstimateTest, RateFromTheSyncsOfARun) {
  struct Sync {
    std::chrono::seconds Elapsed;
    double Offset;
    double Change;
  };
  struct Case {
    const char* Name;
    std::vector<Sync> Syncs;
    std::optional<double> Rate;  // seconds a second
  };
  const double gains = 1.2 / 86400;
  for (const Case& c : {
           Case{"one sync", {{0s, 2.0, 2.0}}, std::nullopt},
           // Two syncs 9 minutes apart tell nothing yet.
           Case{"too close", {{0s, 2.0, 2.0}, {540s, -540 * gains, 0}}, std::nullopt},
           // Set, then found ahead by what it gained: the clock gains.
           Case{"set, then ahead", {{0s, 2.0, 2.0}, {3600s, -3600 * gains, 0}}, gains},
           // Each set takes the clock back to the time; what it gains between sets adds up.
           Case{"sets in a row",
                {{0s, 5.0, 5.0}, {3600s, -3600 * gains, -3600 * gains}, {7200s, -3600 * gains, -3600 * gains}},
                gains},
           // Found in step without a set: the error goes on from where it was.
           Case{"in step in between", {{0s, 0.0, 0}, {1800s, 0.0, 0}, {3600s, 0.1, 0}}, -0.1 / 3600},
           // A set that left the clock 10 ms off: the next sync is measured from there.
           Case{"set left an error", {{0s, 1.0, 0.99}, {600s, 0.01, 0}}, 0.0},
       }) {
    SCOPED_TRACE(c.Name);
    TDriftEstimate drift;
    for (const Sync& sync : c.Syncs) drift.Take(sync.Elapsed, sync.Offset, sync.Change);
    ASSERT_EQ(drift.Rate().has_value(), c.Rate.has_value());
    if (c.Rate) {
      EXPECT_NEAR(*drift.Rate(), *c.Rate, 1e-12);
    }
  }
}

TEST(DriftEstimateTest, RestartForgetsTheSyncsBefore) {
  TDriftEstimate drift;
  drift.Take(0s, 1.0, 1.0);
  drift.Take(3600s, -1.0, -1.0);
  ASSERT_TRUE(drift.Rate());
  drift.Restart();
  EXPECT_FALSE(drift.Rate());
  drift.Take(4000s, 0.5, 0.5);
  drift.Take(4600s, 0.3, 0);
  ASSERT_TRUE(drift.Rate());
  EXPECT_NEAR(*drift.Rate(), -0.3 / 600, 1e-12);
}

TEST(DriftWordsTest, SaysGainsOrLosesADayAndInParts) {
  EXPECT_EQ(DriftWords(1.2 / 86400), "this clock gains 1.2 s a day (14 ppm)");
  EXPECT_EQ(DriftWords(-0.35 / 86400), "this clock loses 0.35 s a day (4.1 ppm)");
  EXPECT_EQ(DriftWords(0.0432 / 86400), "this clock gains 0.043 s a day (0.5 ppm)");
  EXPECT_EQ(DriftWords(-100e-6), "this clock loses 8.6 s a day (100 ppm)");
}

TEST(ClockMoveWatchTest, TellsStepsOfOthersFromItsOwn) {
  const TUtcTime wall = UtcAt(2027, 1, 4, 10, 0, 0, 0);
  TClockMoveWatch watch({wall, 1000s});
  // The clocks went on together: no step.
  EXPECT_FALSE(watch.Look({wall + 60s, 1060s}));
  // Another program set the clock 3.214 s back.
  const std::optional<double> back = watch.Look({wall + 120s - 3214ms, 1120s});
  ASSERT_TRUE(back);
  EXPECT_NEAR(*back, -3.214, 1e-9);
  // This program's own step is no move of another's, whenever the notice comes.
  watch.OwnStep(5000ms);
  EXPECT_FALSE(watch.Look({wall + 180s - 3214ms + 5000ms, 1180s}));
  // Both at once: the other's alone.
  watch.OwnStep(-2000ms);
  const std::optional<double> both = watch.Look({wall + 240s - 3214ms + 3000ms + 700ms, 1240s});
  ASSERT_TRUE(both);
  EXPECT_NEAR(*both, 0.7, 1e-9);
  // A resume: the wall clock and the elapsed time both moved on by the sleep.
  EXPECT_FALSE(watch.Look({wall + 3600s - 3214ms + 3700ms, 4600s}));
  // Below SmallestMoveSeen: the readings' own jitter.
  EXPECT_FALSE(watch.Look({wall + 3660s - 3214ms + 3700ms + 5ms, 4660s}));
}

TEST(ClockKeepersTest, NamesTheOtherKeepersFromWhatTheSystemTells) {
  struct Case {
    const char* Name;
    TClockKeeperFacts Facts;
    std::string Words;
  };
  const auto programs = [](std::vector<std::string> names) {
    TClockKeeperFacts facts;
    facts.Programs = std::move(names);
    return facts;
  };
  TClockKeeperFacts timedated;
  timedated.TimedatedNtp = true;
  TClockKeeperFacts timedatedOff = programs({"chronyd"});
  timedatedOff.TimedatedNtp = false;
  TClockKeeperFacts timedatedAndTimesyncd = programs({"systemd-timesyn"});
  timedatedAndTimesyncd.TimedatedNtp = true;
  TClockKeeperFacts windowsTime;
  windowsTime.WindowsTimeRunning = true;
  windowsTime.WindowsTimeType = "NTP";
  TClockKeeperFacts windowsTimeNoSync = windowsTime;
  windowsTimeNoSync.WindowsTimeType = "NoSync";
  TClockKeeperFacts seeding = windowsTime;
  seeding.SecureTimeSeeding = true;
  TClockKeeperFacts seedingStopped;
  seedingStopped.SecureTimeSeeding = true;
  for (const Case& c : {
           Case{"nothing", {}, ""},
           Case{"other programs", programs({"bash", "Xorg", "ntpdate"}), ""},
           Case{"chronyd", programs({"bash", "chronyd"}), "chronyd also keeps this clock: a time set here may be undone by it"},
           // The kernel cuts a process's name to 15 characters.
           Case{"timesyncd", programs({"systemd-timesyn"}),
                "systemd-timesyncd also keeps this clock: a time set here may be undone by it"},
           Case{"ntpd-rs", programs({"ntp-daemon"}), "ntpd-rs also keeps this clock: a time set here may be undone by it"},
           // ntpd twice (ntpsec and ntpd both run as ntpd) is named once.
           Case{"two and a twin", programs({"ntpd", "chronyd", "ntpd"}),
                "chronyd and ntpd also keep this clock: a time set here may be undone by them"},
           // timedated says a service is on; none of the known programs runs.
           Case{"timedated alone", timedated,
                "the time service systemd-timedated runs also keeps this clock: a time set here may be undone by it"},
           // A program runs whatever timedated says; its name is the better word.
           Case{"timedated off, chronyd on", timedatedOff,
                "chronyd also keeps this clock: a time set here may be undone by it"},
           Case{"timedated and timesyncd", timedatedAndTimesyncd,
                "systemd-timesyncd also keeps this clock: a time set here may be undone by it"},
           Case{"Windows Time", windowsTime,
                "the Windows Time service also keeps this clock: a time set here may be undone by it"},
           Case{"Windows Time without a source", windowsTimeNoSync, ""},
           Case{"and Secure Time Seeding", seeding,
                "the Windows Time service and Secure Time Seeding also keep this clock: a time set here may be undone "
                "by them"},
           Case{"Secure Time Seeding, the service stopped", seedingStopped,
                "Secure Time Seeding also keeps this clock: a time set here may be undone by it"},
       }) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ClockKeepersWords(OtherClockKeepers(c.Facts)), c.Words);
  }
}

TEST(LastSyncTest, TheNewestInTheLineEachInTheHint) {
  TLastSync last;
  EXPECT_EQ(last.Caption(), "");
  EXPECT_EQ(last.Hint(), "");
  last.SetKeepers("chronyd also keeps this clock: a time set here may be undone by it");
  last.Synced(Report(2.004, 2.004), At(10, 40, 0));
  const std::string synced = "Last sync 10:40:00: clock set +2.004 s; time.example.com, plain SNTP, not authenticated";
  EXPECT_EQ(last.Caption(), synced);
  EXPECT_EQ(last.Hint(), synced + "\nchronyd also keeps this clock: a time set here may be undone by it");

  TSyncReport failed;
  failed.Outcome = TSyncOutcome::Failed;
  failed.Why = "no server answered";
  last.Synced(failed, At(10, 42, 13));
  EXPECT_EQ(last.Caption(), "Last try 10:42:13: not set: no server answered");
  last.SetDrift("this clock gains 1.2 s a day (14 ppm)");
  EXPECT_EQ(last.Hint(), synced +
                             "\nLast try 10:42:13: not set: no server answered"
                             "\nchronyd also keeps this clock: a time set here may be undone by it"
                             "\nthis clock gains 1.2 s a day (14 ppm)");

  EXPECT_EQ(last.Moved(-3.214, At(10, 50, 1)), "the clock was moved by another program at 10:50:01: -3.214 s");
  EXPECT_EQ(last.Caption(), "the clock was moved by another program at 10:50:01: -3.214 s");
  // Until the next sync.
  last.Synced(Report(0.0, 0), At(10, 51, 0));
  EXPECT_EQ(last.Caption(), "Last sync 10:51:00: in step (+0.000 s); time.example.com, plain SNTP, not authenticated");
  EXPECT_EQ(last.Hint().find("moved"), std::string::npos) << last.Hint();
  EXPECT_EQ(last.Hint().find("Last try"), std::string::npos) << last.Hint();
}

TEST(LastSyncTest, ErrorInAFewWords) {
  struct Case {
    std::string Message;
    std::string Brief;
  };
  for (const Case& c : {
           Case{"Socket Error # 11001\r\nHost not found.", "host not found"},
           Case{"Socket Error # 10060\r\nConnection timed out.", "connection timed out"},
           Case{"NTS key exchange with a.example failed: TLS alert", "NTS key exchange with a.example failed: TLS alert"},
       }) {
    EXPECT_EQ(BriefOfError(EIdException(c.Message)), c.Brief);
  }
}

TEST(HistoryTest, FiguresAndTheirTextFromTheSyncsOfARun) {
  TSyncHistory history;
  EXPECT_EQ(HistoryFigures(history).Lines, std::vector<std::string>{"no sync yet in this run"});

  // Set, then 30 minutes later ahead by 0.025 s (1.2 s a day); a move by another, a set.
  const double gained = 1.2 / 86400 * 1800;
  history.Synced(Report(0.500, 0.500), At(10, 0, 0), 0s);
  history.Synced(Report(-gained, -gained), At(10, 30, 0), 1800s);
  history.Moved(-3.214, At(10, 45, 0), 2700s);
  history.Synced(Report(3.214, 3.214, 0.010), At(11, 0, 0), 3600s);
  const THistoryFigures figures = HistoryFigures(history);

  ASSERT_EQ(figures.Points.size(), 3u);
  EXPECT_NEAR(figures.Points[0].At.X, 0, 1e-12);
  EXPECT_NEAR(figures.Points[1].At.X, 0.5, 1e-12);
  EXPECT_NEAR(figures.Points[2].At.X, 1, 1e-12);
  // Every point and its bar within the plot, 0 lower than the highest offset.
  for (const THistoryFigures::TPoint& point : figures.Points) {
    EXPECT_GE(point.Low, 0);
    EXPECT_LE(point.High, 1);
    EXPECT_LT(point.Low, point.At.Y);
    EXPECT_GT(point.High, point.At.Y);
  }
  ASSERT_TRUE(figures.Zero);
  EXPECT_GT(figures.Points[2].At.Y, *figures.Zero);
  EXPECT_LT(figures.Points[1].At.Y, *figures.Zero);
  ASSERT_EQ(figures.Sets.size(), 3u);
  EXPECT_NEAR(figures.Sets[1], 0.5, 1e-12);
  ASSERT_EQ(figures.Moves.size(), 1u);
  EXPECT_NEAR(figures.Moves[0], 0.75, 1e-12);
  EXPECT_EQ(figures.First, "10:00:00");
  EXPECT_EQ(figures.Last, "11:00:00");
  // The highest interval's end, and a tenth of the span above it.
  EXPECT_EQ(figures.Top, "+3.549 s");
  EXPECT_EQ(figures.Bottom, "-0.352 s");
  // The move started the estimate anew: one sync after it gives no drift yet.
  EXPECT_TRUE(figures.Drift.empty());
  EXPECT_EQ(figures.Lines, (std::vector<std::string>{
                               "10:00:00 time.example.com: offset +0.500 s, from +0.498 s to +0.502 s",
                               "10:00:00 clock set +0.500 s",
                               "10:30:00 time.example.com: offset -0.025 s, from -0.027 s to -0.023 s",
                               "10:30:00 clock set -0.025 s",
                               "10:45:00 the clock was moved by another program: -3.214 s",
                               "11:00:00 time.example.com: offset +3.214 s, from +3.204 s to +3.224 s",
                               "11:00:00 clock set +3.214 s",
                           }));
}

TEST(HistoryTest, DriftLineRunsFromEachSyncToWhereTheClockWouldBeAtTheNext) {
  TSyncHistory history;
  const double rate = 1.2 / 86400;
  history.Synced(Report(0.200, 0.200), At(10, 0, 0), 0s);
  history.Synced(Report(-rate * 3600, 0), At(11, 0, 0), 3600s);
  history.Synced(Report(-rate * 7200, -rate * 7200), At(12, 0, 0), 7200s);
  ASSERT_TRUE(history.DriftRate());
  EXPECT_NEAR(*history.DriftRate(), rate, 1e-12);
  const THistoryFigures figures = HistoryFigures(history);
  ASSERT_EQ(figures.Drift.size(), 2u);
  // From where the set left the clock (0) to the offset the next sync found, and on.
  EXPECT_NEAR(figures.Drift[0].first.Y, *figures.Zero, 1e-9);
  EXPECT_NEAR(figures.Drift[0].second.Y, figures.Points[1].At.Y, 1e-9);
  EXPECT_NEAR(figures.Drift[1].first.Y, figures.Points[1].At.Y, 1e-9);
  EXPECT_NEAR(figures.Drift[1].second.Y, figures.Points[2].At.Y, 1e-9);
  EXPECT_EQ(figures.Lines.back(), "this clock gains 1.2 s a day (14 ppm)");
}

TEST(HistoryTest, KeepsTheNewestEntries) {
  TSyncHistory history;
  for (std::size_t i = 0; i < MostHistoryEntries + 5; ++i)
    history.Synced(Report(0.001 * static_cast<double>(i), 0), At(10, 0, 0), std::chrono::seconds(i));
  ASSERT_EQ(history.Entries().size(), MostHistoryEntries);
  EXPECT_EQ(history.Entries().front().Elapsed, 5s);
}

}  // namespace
