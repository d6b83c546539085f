#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "FakeNtpServer.h"
#include "SntpProbe.h"
#include "TestSupport.h"
#include "sntp/IdKissOfDeath.h"
#include "sntp/IdServerGroup.h"

namespace {

using namespace std::chrono_literals;
using Clock = TKissOfDeathGate::TClock;

const TUtcTime LocalNow = UtcAt(2020, 7, 19, 12, 0, 0, 0);
const NtpTimestamp SameTime = NtpAt(2020, 7, 19, 12, 0, 0, 0);

TNTPGram Kiss(const char* code) {
  TNTPGram gram;
  gram.Head1 = 0xDC;  // leap indicator 3, version 3, mode 4, as servers send it
  for (int i = 0; i < 4; ++i) gram.RefID = gram.RefID << 8 | static_cast<std::uint8_t>(code[i]);
  return gram;
}

TEST(KissCodeTest, OnlyStratumZeroWithFourCapitalLettersIsAKiss) {
  EXPECT_EQ(KissCode(Kiss("RATE")), "RATE");
  EXPECT_EQ(HeededKissCode(Kiss("DENY")), "DENY");
  EXPECT_EQ(HeededKissCode(Kiss("RSTR")), "RSTR");
  EXPECT_EQ(KissCode(Kiss("INIT")), "INIT");
  EXPECT_EQ(HeededKissCode(Kiss("INIT")), std::nullopt);
  EXPECT_EQ(KissCode(Kiss("rate")), std::nullopt);
  EXPECT_EQ(KissCode(Kiss("RA\0E")), std::nullopt);
  TNTPGram stratumOne = Kiss("DENY");
  stratumOne.Head2 = 1;
  EXPECT_EQ(KissCode(stratumOne), std::nullopt);
}

// What makes the automatic sync wait: a RATE, or a failed NTS key exchange.
struct WaitCase {
  const char* Name;
  void (*Cause)(TKissOfDeathGate& gate, Clock::time_point now);
};

class DoublingWaitTest : public testing::TestWithParam<WaitCase> {};

// Each cause that comes as soon as the last wait is over doubles the wait, up to 1024 s.
TEST_P(DoublingWaitTest, WaitsDoubleUpTo1024Seconds) {
  TKissOfDeathGate gate;
  Clock::time_point now{};
  std::vector<long long> waits;
  for (int i = 0; i < 7; ++i) {
    GetParam().Cause(gate, now);
    Clock::time_point free = now;
    while (gate.HoldsBack("server", free)) free += 1s;
    waits.push_back(std::chrono::duration_cast<std::chrono::seconds>(free - now).count());
    now = free;
  }
  EXPECT_EQ(waits, (std::vector<long long>{64, 128, 256, 512, 1024, 1024, 1024}));
}

// A time from the server ends the wait; so does another server name, which is asked at once.
TEST_P(DoublingWaitTest, ATimeOrAnotherServerEndsTheWait) {
  const Clock::time_point now{};
  TKissOfDeathGate gate;
  GetParam().Cause(gate, now);
  EXPECT_TRUE(gate.HoldsBack("server", now + 63s));
  EXPECT_FALSE(gate.HoldsBack("other", now));
  gate.Heard("server", TNTPGram{}, true, now + 1s);
  EXPECT_FALSE(gate.HoldsBack("server", now + 1s));

  GetParam().Cause(gate, now);
  gate.Heard("other", std::nullopt, false, now);
  EXPECT_FALSE(gate.HoldsBack("server", now)) << "a sync with another server forgets it";
}

INSTANTIATE_TEST_SUITE_P(
    Causes, DoublingWaitTest,
    testing::Values(WaitCase{"Rate", [](TKissOfDeathGate& gate,
                                        Clock::time_point now) { gate.Heard("server", Kiss("RATE"), false, now); }},
                    WaitCase{"FailedKeyExchange",
                             [](TKissOfDeathGate& gate, Clock::time_point now) { gate.KeyExchangeFailed("server", now); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(KissOfDeathGateTest, ReplyWithTimeEndsTheRateWaitAndTheNextStartsAt64Seconds) {
  TKissOfDeathGate gate;
  const Clock::time_point start{};
  gate.Heard("server", Kiss("RATE"), false, start);
  gate.Heard("server", Kiss("RATE"), false, start + 64s);
  EXPECT_TRUE(gate.HoldsBack("server", start + 64s + 127s));
  gate.Heard("server", TNTPGram{}, true, start + 100s);
  EXPECT_FALSE(gate.HoldsBack("server", start + 100s));
  gate.Heard("server", Kiss("RATE"), false, start + 200s);
  EXPECT_TRUE(gate.HoldsBack("server", start + 263s));
  EXPECT_FALSE(gate.HoldsBack("server", start + 264s));
}

TEST(KissOfDeathGateTest, WhatLiftsADenial) {
  const Clock::time_point now{};
  for (const char* code : {"DENY", "RSTR"}) {
    TKissOfDeathGate gate;
    gate.Heard("server", Kiss(code), false, now);
    EXPECT_TRUE(gate.HoldsBack("server", now + 24h)) << code << ": the denial lasts";
    EXPECT_FALSE(gate.HoldsBack("other", now)) << code << ": another server is asked";
    gate.UserAsks("server");
    EXPECT_FALSE(gate.HoldsBack("server", now)) << code << ": the user's asking lifts it";

    gate.Heard("server", Kiss(code), false, now);
    gate.Heard("other", std::nullopt, false, now);
    EXPECT_FALSE(gate.HoldsBack("server", now)) << code << ": a sync with another server forgets it";
  }
}

TEST(KissOfDeathGateTest, SilenceAndOtherRepliesChangeNothing) {
  const Clock::time_point now{};
  TKissOfDeathGate gate;
  gate.Heard("server", Kiss("DENY"), false, now);
  gate.Heard("server", std::nullopt, false, now);
  gate.Heard("server", Kiss("INIT"), false, now);
  TNTPGram notSynchronised;
  notSynchronised.Head1 = 0xDC;
  notSynchronised.Head2 = 2;
  gate.Heard("server", notSynchronised, false, now);
  EXPECT_TRUE(gate.HoldsBack("server", now));
}

// Syncs against a fake server that kisses every request with the row's code.
struct KissCase {
  const char* Code;
  int RequestsAfterFourAutomaticSyncs;
  int RequestsAfterAClick;
  TSyncOutcome AutomaticOutcome;  // of the fourth
};

class KissOfDeathSyncTest : public testing::TestWithParam<KissCase> {};

TEST_P(KissOfDeathSyncTest, AutomaticSyncsHeedTheKissAndAClickAlwaysAsks) {
  const KissCase& c = GetParam();
  FakeClock clock({LocalNow});
  const FakeNtpServer server([&c](const TIdBytes& request) {
    return std::vector<FakeDatagram>{{NtpKiss(request, c.Code)}};
  });
  SntpProbe client(server, 200);
  TServerGroup group;

  TSyncReport last{};
  for (int i = 0; i < 4; ++i) last = group.Sync(client.Host(), client, TSyncTrigger::Automatic, NoQuestion);
  EXPECT_EQ(server.Requests(), c.RequestsAfterFourAutomaticSyncs);
  EXPECT_EQ(last.Outcome, c.AutomaticOutcome) << last.Reason;

  EXPECT_EQ(group.Sync(client.Host(), client, TSyncTrigger::User, NoQuestion).Outcome, TSyncOutcome::NotSet);
  EXPECT_EQ(server.Requests(), c.RequestsAfterAClick);
  EXPECT_TRUE(clock.Written.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, KissOfDeathSyncTest,
    testing::Values(KissCase{"DENY", 1, 2, TSyncOutcome::Withheld}, KissCase{"RSTR", 1, 2, TSyncOutcome::Withheld},
                    KissCase{"RATE", 1, 2, TSyncOutcome::Withheld},
                    // Other codes are disregarded replies as before: two requests a sync.
                    KissCase{"INIT", 8, 10, TSyncOutcome::NotSet}),
    [](const auto& info) { return std::string(info.param.Code); });

// A server that denies the first request and answers the rest with its time, the
// clock agreeing with it.
class DenyingServerTest : public testing::Test {
protected:
  FakeClock FClock{{LocalNow}};
  const FakeNtpServer FServer{Numbered([](int n, const TIdBytes& request) {
    return std::vector<FakeDatagram>{{n == 0 ? NtpKiss(request, "DENY") : NtpReply(request, SameTime, SameTime)}};
  })};
  SntpProbe FClient{FServer, 200};
  TServerGroup FGroup;

  TSyncOutcome Sync(TSyncTrigger trigger) { return FGroup.Sync(FClient.Host(), FClient, trigger, NoQuestion).Outcome; }
};

TEST_F(DenyingServerTest, TheUsersSyncWithATimeResumesTheAutomaticOnes) {
  EXPECT_EQ(Sync(TSyncTrigger::Automatic), TSyncOutcome::NotSet);
  EXPECT_EQ(Sync(TSyncTrigger::Automatic), TSyncOutcome::Withheld);
  EXPECT_EQ(Sync(TSyncTrigger::User), TSyncOutcome::NotNeeded);
  EXPECT_EQ(Sync(TSyncTrigger::Automatic), TSyncOutcome::NotNeeded);
  EXPECT_EQ(FServer.Requests(), 3);
}

// Syncs with a server whose every sync raises: an NTS server whose key-exchange port
// refuses the connection, or a plain one whose name doesn't resolve.
struct RaisingServerCase {
  const char* Name;
  bool Nts;
  bool AutomaticSyncWaits;  // the second automatic sync: held back rather than tried
};

class RaisingServerTest : public testing::TestWithParam<RaisingServerCase> {};

// A failed key exchange isn't tried again at the next tick, and the automatic sync says
// why it waits; a click tries at once, and so does a change of the server text. A
// failure of another kind holds nothing back.
TEST_P(RaisingServerTest, OnlyAFailedKeyExchangeHoldsTheAutomaticSyncBack) {
  const RaisingServerCase& c = GetParam();
  const std::string port = std::to_string(ClosedTcpPort());
  TIdSNTP client;
  client.SetHost(c.Nts ? "nts://127.0.0.1:" + port : UnresolvableHost);
  // Another text for a server that fails the same way.
  const std::string changed = c.Nts ? "nts://localhost:" + port : "b" + UnresolvableHost;
  TServerGroup group;
  // A refused key exchange raises with the words that NTS may be blocked; a name that
  // doesn't resolve raises the resolver's error.
  const auto raises = [&](TSyncTrigger trigger) {
    try {
      group.Sync(client.Host(), client, trigger, NoQuestion);
    } catch (const EIdNotReached&) {
      return c.Nts;
    } catch (const EIdSocketError&) {
      return !c.Nts;
    }
    return false;
  };

  EXPECT_TRUE(raises(TSyncTrigger::Automatic));
  EXPECT_EQ(group.Source(client.Host())->FailedBeforeItsRequest(), c.Nts);
  if (c.AutomaticSyncWaits) {
    const TSyncReport held = group.Sync(client.Host(), client, TSyncTrigger::Automatic, NoQuestion);
    EXPECT_EQ(held.Outcome, TSyncOutcome::Withheld);
    EXPECT_EQ(held.Reason,
              "automatic requests held back: the NTS key exchange failed, at most one every 64 s; click Sync or change "
              "the server to try at once");
  } else {
    EXPECT_TRUE(raises(TSyncTrigger::Automatic));
  }
  EXPECT_TRUE(raises(TSyncTrigger::User));
  client.SetHost(changed);
  EXPECT_TRUE(raises(TSyncTrigger::Automatic));
}

INSTANTIATE_TEST_SUITE_P(Servers, RaisingServerTest,
                         testing::Values(RaisingServerCase{"NtsKeyExchangeRefused", true, true},
                                         RaisingServerCase{"PlainNameThatDoesNotResolve", false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DenyingServerTest, AnotherServerNameIsAskedAtOnce) {
  EXPECT_EQ(Sync(TSyncTrigger::Automatic), TSyncOutcome::NotSet);
  FClient.SetHost("LOCALHOST");
  EXPECT_EQ(Sync(TSyncTrigger::Automatic), TSyncOutcome::NotNeeded);
  EXPECT_EQ(FServer.Requests(), 2);
}

}  // namespace
