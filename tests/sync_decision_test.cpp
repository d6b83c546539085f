#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "FakeNtpServer.h"
#include "SntpProbe.h"
#include "TestSupport.h"
#include "sntp/IdException.h"
#include "sntp/IdServerGroup.h"

namespace {

// The local clock stands still at a time whose NTP form reads back exactly.
const TUtcTime LocalNow = UtcAt(2020, 7, 19, 12, 0, 0, 0);
const NtpTimestamp SameTime = NtpAt(2020, 7, 19, 12, 0, 0, 0);
const NtpTimestamp FiveSecondsAhead = NtpAt(2020, 7, 19, 12, 0, 5, 0);

std::vector<FakeDatagram> NoAnswer(int, const TIdBytes&) { return {}; }

// The second request's reply is one byte too long, which fails that exchange.
std::vector<FakeDatagram> OversizedSecondReply(int n, const TIdBytes& request) {
  TIdBytes reply = NtpReply(request, FiveSecondsAhead, FiveSecondsAhead);
  if (n == 1) reply.resize(49);
  return {{reply}};
}

std::vector<FakeDatagram> FiveSecondsAheadReply(int, const TIdBytes& request) {
  return {{NtpReply(request, FiveSecondsAhead, FiveSecondsAhead)}};
}

std::vector<FakeDatagram> SameTimeReply(int, const TIdBytes& request) {
  return {{NtpReply(request, SameTime, SameTime)}};
}

// A server that says itself it knows the time no better than to 65536 s.
std::vector<FakeDatagram> DispersedReply(int, const TIdBytes& request) {
  TIdBytes reply = NtpReply(request, FiveSecondsAhead, FiveSecondsAhead);
  std::fill(reply.begin() + 8, reply.begin() + 12, 0xFF);  // the root dispersion
  return {{reply}};
}

std::vector<FakeDatagram> RateKiss(int, const TIdBytes& request) { return {{NtpKiss(request, "RATE")}}; }

struct DecisionCase {
  const char* Name;
  std::vector<FakeDatagram> (*Answer)(int n, const TIdBytes& request);
  bool ClockAcceptsChanges;
  TSyncOutcome Outcome;
  const char* Reason;
  int Requests;
  std::vector<std::string> Set;  // what the clock was set to
  friend void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.Name; }
};

class SyncDecisionTest : public testing::TestWithParam<DecisionCase> {};

TEST_P(SyncDecisionTest, SetsTheClockOnlyWhenItDiffersAndReportsTheOutcome) {
  const DecisionCase& c = GetParam();
  FakeClock clock({LocalNow});
  clock.WriteSucceeds = c.ClockAcceptsChanges;
  const FakeNtpServer server(Numbered(c.Answer));
  SntpProbe client(server, 200);

  TServerGroup group;
  const TSyncReport report = group.Sync(client.Host(), client, TSyncTrigger::User, NoQuestion);

  EXPECT_EQ(report.Outcome, c.Outcome);
  EXPECT_EQ(report.Reason, c.Reason);

  EXPECT_EQ(server.Requests(), c.Requests);
  std::vector<std::string> set;
  for (const TUtcTime time : clock.Written) set.push_back(Iso(time));
  EXPECT_EQ(set, c.Set);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SyncDecisionTest,
    testing::Values(
        DecisionCase{"agreesToTheMillisecond", SameTimeReply, true, TSyncOutcome::NotNeeded,
                     "no need, the clocks agree to the millisecond", 1, {}},
        DecisionCase{"differs", FiveSecondsAheadReply, true, TSyncOutcome::Set, "clock set, hardware clock follows", 2,
                     {"2020-07-19 12:00:05.000"}},
        DecisionCase{"refusedClockChange", FiveSecondsAheadReply, false, TSyncOutcome::NotSet,
                     "clock not set: only root and members of the group quorvel may set the clock: sudo adduser "
                               "tester quorvel, then log in again", 2,
                     {"2020-07-19 12:00:05.000"}},
        // The first exchange's 0 differs by more than a century; SyncTime asks again.
        DecisionCase{"silentServer", NoAnswer, true, TSyncOutcome::NotSet, "no reply within the time-out", 2, {}},
        DecisionCase{"rootDistanceTooLarge", DispersedReply, true, TSyncOutcome::NotSet,
                     "reply not usable: root distance 65536.000 s, over 1.5 s: the server doesn't know the time that "
                     "well",
                     2, {}},
        // A server that asks to be asked less gets no second request.
        DecisionCase{"kissOfDeath", RateKiss, true, TSyncOutcome::NotSet,
                     "reply not usable: Kiss-o'-Death RATE, not asked again now", 1, {}},
        DecisionCase{"errorOfTheSecondExchange", OversizedSecondReply, true, TSyncOutcome::Failed,
                     "Socket Error # 10040: Message too long.", 2, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

struct BoundaryCase {
  const char* Name;
  std::chrono::milliseconds ServerAhead;  // server's time minus the local time
  TSyncOutcome Outcome;
  friend void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.Name; }
};

class SyncBoundaryTest : public testing::TestWithParam<BoundaryCase> {};

// A millisecond either way is a difference; the clock then gets the server's time.
TEST_P(SyncBoundaryTest, SetsTheClockFromADifferenceOfOneMillisecondEitherWay) {
  const BoundaryCase& c = GetParam();
  FakeClock clock({LocalNow});
  const NtpTimestamp serverTime = NtpAt(LocalNow + c.ServerAhead);
  const FakeNtpServer server(AnswerWith(serverTime, serverTime));
  SntpProbe client(server, 200);
  TServerGroup group;

  EXPECT_EQ(group.Sync(client.Host(), client, TSyncTrigger::User, NoQuestion).Outcome, c.Outcome);

  const std::vector<TUtcTime> expected =
      c.Outcome == TSyncOutcome::Set ? std::vector<TUtcTime>{LocalNow + c.ServerAhead} : std::vector<TUtcTime>{};
  EXPECT_EQ(clock.Written, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Differences, SyncBoundaryTest,
    testing::Values(BoundaryCase{"same", std::chrono::milliseconds(0), TSyncOutcome::NotNeeded},
                    BoundaryCase{"oneMillisecondAhead", std::chrono::milliseconds(1), TSyncOutcome::Set},
                    BoundaryCase{"oneMillisecondBehind", std::chrono::milliseconds(-1), TSyncOutcome::Set},
                    BoundaryCase{"justUnderASecondAhead", std::chrono::milliseconds(999), TSyncOutcome::Set},
                    BoundaryCase{"justUnderASecondBehind", std::chrono::milliseconds(-999), TSyncOutcome::Set},
                    BoundaryCase{"aSecondAhead", std::chrono::milliseconds(1000), TSyncOutcome::Set},
                    BoundaryCase{"aSecondBehind", std::chrono::milliseconds(-1000), TSyncOutcome::Set}),
    [](const auto& info) { return std::string(info.param.Name); });

// One server's "no need" is the window's own measure: the time its reply gives, not
// corrected for the round trip, against the clock read before the request. A reply
// 4 ms on its way, from a server 2 ms later than the request, is in step by its offset
// and yet differs by 2 ms so: the server is asked again and the clock set.
TEST(SyncDecisionMeasureTest, OneServerComparesItsTimeWithTheClockReadBeforeTheRequest) {
  FakeClock clock({LocalNow, LocalNow, LocalNow + std::chrono::milliseconds(4)});
  const NtpTimestamp serverTime = NtpAt(LocalNow + std::chrono::milliseconds(2));
  const FakeNtpServer server(AnswerWith(serverTime, serverTime));
  SntpProbe client(server, 200);
  TServerGroup group;

  const TSyncReport report = group.Sync(client.Host(), client, TSyncTrigger::User, NoQuestion);

  EXPECT_EQ(report.Outcome, TSyncOutcome::Set) << report.Reason;
  EXPECT_EQ(server.Requests(), 2);
}

TEST(SyncDecisionErrorTest, ErrorOfTheFirstExchangeReachesTheCaller) {
  FakeClock clock({LocalNow});
  TIdSNTP client;
  client.SetHost(UnresolvableHost);
  TServerGroup group;
  ExpectSocketError([&] { group.Sync(client.Host(), client, TSyncTrigger::Automatic, NoQuestion); }, 11001, "Socket Error # 11001\r\nHost not found.");
  EXPECT_TRUE(clock.Written.empty());
}

}  // namespace
