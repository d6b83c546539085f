#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/SyncRecord.h"

namespace {

using namespace std::chrono_literals;
using TClock = TSyncRecordDamper::TClock;

const std::string NoNeed = "no need, the clocks agree to the millisecond";
const std::string Refused = "reply not usable: Kiss-o'-Death DENY, not asked again now";

TSyncRecordEntry Success(double change, const std::string& server = "time.example.org",
                         const std::string& address = "192.0.2.1") {
  const std::string reason = change == 0 ? NoNeed : "clock set, hardware clock follows";
  return {server, address, {}, false, reason, change, TLogLevel::Info, server + " (" + address + "): " + reason, reason};
}

TSyncRecordEntry Failure(const std::string& reason, const std::string& server = "time.example.org",
                         const std::string& address = "192.0.2.1") {
  return {server, address, {}, true, reason, 0, TLogLevel::Warning, server + " (" + address + "): " + reason, reason};
}

// A sync from a list of three servers, `outvoted` those the majority outvoted.
TSyncRecordEntry ListSuccess(const std::string& outvoted) {
  const std::string reason = "clock set, hardware clock follows";
  return {"a b c", "192.0.2.1 192.0.2.2 192.0.2.3", outvoted, false, reason, 0.002, TLogLevel::Notice,
          "a b c: 2 of 3 servers agree: ...: " + reason, reason};
}

// A list of three that found no majority, as its record entry is made: a answered with
// `offset`, b and c failed as `b` and `c` say.
TSyncRecordEntry ListFailure(double offset, const std::string& b, const std::string& c) {
  TSyncReport report;
  report.Outcome = TSyncOutcome::Failed;
  report.Agreement = "1 of 3 servers agree";
  report.Reason = "1 of 3 servers agree; a time is set when 2 do";
  TServerAnswer answered;
  answered.Server = "a";
  answered.State = TServerState::Answered;
  answered.Address = "192.0.2.1";
  answered.Offset = offset;
  report.Answers = {answered, {}, {}};
  for (const auto& [index, detail] : {std::pair{1, b}, std::pair{2, c}}) {
    report.Answers[index].Server = index == 1 ? "b" : "c";
    report.Answers[index].State = TServerState::Failed;
    report.Answers[index].Detail = detail;
  }
  return SyncRecordEntry("a b c", report, TLogLevel::Warning);
}

const std::string ConnectionRefused = "NTS key exchange with b port 4460 failed: Socket Error # 10061 Connection refused.";
const std::string NoAnswer = "NTS key exchange with b port 4460 failed: no answer within 5000 ms";

// A sync that follows a first one: written at once, or folded into the hourly line.
struct FollowingCase {
  const char* Name;
  TSyncRecordEntry First;
  TSyncRecordEntry Next;
  bool WrittenAtOnce;
  friend void PrintTo(const FollowingCase& c, std::ostream* os) { *os << c.Name; }
};

class SyncRecordFollowingTest : public testing::TestWithParam<FollowingCase> {};

TEST_P(SyncRecordFollowingTest, WritesNewsAtOnceAndFoldsTheRoutine) {
  TSyncRecordDamper damper;
  const TClock::time_point start;
  ASSERT_EQ(damper.Take(GetParam().First, start).size(), 1u);  // the first sync is always written
  const std::vector<TRecordLine> lines = damper.Take(GetParam().Next, start + 5s);
  if (GetParam().WrittenAtOnce)
    EXPECT_EQ(lines, (std::vector<TRecordLine>{{GetParam().Next.Level, GetParam().Next.Line}}));
  else
    EXPECT_TRUE(lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncRecordFollowingTest,
    testing::Values(
        FollowingCase{"NoNeedAfterNoNeed", Success(0), Success(0), false},
        // A clock in step alternates between no need and a change of a millisecond.
        FollowingCase{"SmallChangeAfterNoNeed", Success(0), Success(0.001), false},
        FollowingCase{"NoNeedAfterSmallChange", Success(-0.002), Success(0), false},
        FollowingCase{"ChangeJustBelowASecond", Success(0), Success(-0.999), false},
        FollowingCase{"ChangeOfASecond", Success(0), Success(1.0), true},
        FollowingCase{"ChangeOfASecondBack", Success(0), Success(-1.5), true},
        FollowingCase{"FirstSuccessAfterFailures", Failure(Refused), Success(0), true},
        FollowingCase{"FailureAfterSuccess", Success(0), Failure(Refused), true},
        FollowingCase{"SameFailureAgain", Failure(Refused), Failure(Refused), false},
        FollowingCase{"FailureForAnotherReason", Failure(Refused), Failure("no reply within the time-out"), true},
        FollowingCase{"AnotherServer", Success(0), Success(0, "time.example.net"), true},
        FollowingCase{"AnotherAddressOfTheServer", Success(0), Success(0, "time.example.org", "192.0.2.2"), true},
        FollowingCase{"SameFailureFromAnotherAddress", Failure(Refused), Failure(Refused, "time.example.org", "::1"),
                      true},
        FollowingCase{"ServerOfAListOutvoted", ListSuccess(""), ListSuccess("c"), true},
        FollowingCase{"SameServerOutvotedAgain", ListSuccess("c"), ListSuccess("c"), false},
        FollowingCase{"AnotherServerOutvoted", ListSuccess("c"), ListSuccess("b"), true},
        FollowingCase{"OutvotedOneAgreesAgain", ListSuccess("c"), ListSuccess(""), true},
        // A list's failure is news when one of its servers fails otherwise, not when the
        // one that answered gives other figures.
        FollowingCase{"ListFailingAlike", ListFailure(5, ConnectionRefused, NoAnswer),
                      ListFailure(5.2, ConnectionRefused, NoAnswer), false},
        FollowingCase{"ListFailingOtherwise", ListFailure(5, ConnectionRefused, ConnectionRefused),
                      ListFailure(5, NoAnswer, ConnectionRefused), true}),
    [](const testing::TestParamInfo<FollowingCase>& info) { return std::string(info.param.Name); });

// Routine syncs come back as one line an hour, which counts them and gives the largest
// change; news first tells what was folded before it, so no sync goes uncounted.
TEST(SyncRecordDamperTest, FoldsRoutineSyncsIntoOneLineAnHourAndCountsThemBeforeNews) {
  TSyncRecordDamper damper;
  const TClock::time_point start;
  damper.Take(Success(0), start);
  EXPECT_TRUE(damper.Take(Success(0.004), start + 5s).empty());
  EXPECT_TRUE(damper.Take(Success(-0.007), start + 10s).empty());
  EXPECT_TRUE(damper.Take(Success(0), start + 59min + 59s).empty());

  EXPECT_EQ(damper.Take(Success(0.002), start + 60min),
            (std::vector<TRecordLine>{{TLogLevel::Info, Success(0.002).Line +
                                                            " (3 syncs like it since the last line, the largest "
                                                            "clock change -0.007 s)"}}));
  EXPECT_TRUE(damper.Take(Success(0), start + 61min).empty());

  const TSyncRecordEntry news = Failure(Refused);
  EXPECT_EQ(damper.Take(news, start + 62min),
            (std::vector<TRecordLine>{
                {TLogLevel::Info, "time.example.org (192.0.2.1): 1 sync like the last line since it, the largest "
                                  "clock change +0.000 s"},
                {TLogLevel::Warning, news.Line}}));
  EXPECT_TRUE(damper.Take(news, start + 63min).empty());
  EXPECT_EQ(damper.Take(news, start + 122min),
            (std::vector<TRecordLine>{{TLogLevel::Warning, news.Line + " (1 sync like it since the last line)"}}));
}

// A day of syncs every 5000 ms writes one line an hour, whether the server keeps the
// clock in step (changes of about a millisecond) or refuses every time.
TEST(SyncRecordDamperTest, ADayOfSyncsEveryFiveSecondsWritesALineAnHour) {
  struct Day {
    const char* Server;
    TSyncRecordEntry (*Sync)(int);
  };
  const Day days[] = {
      {"in step", [](int n) { return n % 3 == 0 ? Success(0) : Success(n % 2 == 0 ? 0.001 : -0.0012); }},
      {"refusing", [](int) { return Failure(Refused); }},
  };
  for (const Day& day : days) {
    TSyncRecordDamper damper;
    const TClock::time_point start;
    std::size_t written = 0;
    for (int n = 0; n < 24 * 3600 / 5; ++n) written += damper.Take(day.Sync(n), start + n * 5s).size();
    EXPECT_EQ(written, 24u) << day.Server;
  }
}

// The program's record: a line on standard error (and one in the system log).
TEST(SystemRecordTest, WritesTheLineOnStandardErrorAfterTheProgramsName) {
  testing::internal::CaptureStderr();
  SystemRecord().Write(TLogLevel::Info, "host (127.0.0.1): no reply within the time-out");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvel: host (127.0.0.1): no reply within the time-out\n");
}

}  // namespace
