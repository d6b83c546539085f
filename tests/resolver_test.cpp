#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FakeNtpServer.h"
#include "LinuxTestSupport.h"
#include "LookupInterceptor.h"
#include "SntpProbe.h"
#include "TestSupport.h"
#include "sntp/IdAntiFreeze.h"
#include "sntp/IdHost.h"
#include "sntp/IdServerGroup.h"
#include "sntp/IdSNTP.h"
#include "sntp/IdSocketErrors.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The request is stamped once the name is looked up, so a slow resolver counts as no
// network delay. Here the clock is the real one, the server runs 5 s ahead of it and
// each lookup takes 400 ms.
TEST(SyncTimeLookupTest, SlowLookupDoesNotMoveTheClock) {
  LookupInterceptor::SetDelay(400ms);
  const FakeNtpServer server(AnswerAhead(5s));
  RecordingRealClock clock;
  TIdSNTP client;
  client.SetHost(SlowLookupHost);
  client.SetPort(server.Port());

  EXPECT_TRUE(client.SyncTime());
  LookupInterceptor::SetDelay(0ms);

  ASSERT_EQ(clock.Settings.size(), 1u);
  const auto error = clock.Settings[0].Given - (clock.Settings[0].AsOf() + 5s);
  // Half the lookup, 200 ms, if it counted as delay; the millisecond cuts and loopback
  // stay far below the bound.
  EXPECT_LT(std::chrono::abs(error), 50ms);
}

struct NameCase {
  const char* Label;
  const char* Host;
  const char* ServerAddress;
};

class NameVersionTest : public testing::TestWithParam<NameCase> {};

// IPv4 first as ever; a name without an IPv4 address goes over IPv6.
TEST_P(NameVersionTest, TakesTheFirstIPv4AddressElseTheFirstIPv6One) {
  const TFakeSocket probe = BindUdp("::1", 0);
  if (probe == -1) GTEST_SKIP() << "this machine has no IPv6 loopback";
  CloseSocket(probe);
  const FakeNtpServer server(AnswerWith(ReplyReceived, ReplyTransmitted), GetParam().ServerAddress);
  SntpProbe client(server);
  client.SetHost(GetParam().Host);

  EXPECT_EQ(Ms(client.GetDateTime()), ReplyTransmittedMs);
  EXPECT_EQ(AddressText(client.LastPeer().Address), GetParam().ServerAddress);
}

INSTANTIATE_TEST_SUITE_P(Names, NameVersionTest,
                         testing::Values(NameCase{"ipv6Only", IPv6OnlyHost, "::1"},
                                         NameCase{"dualStack", DualStackHost, "127.0.0.1"}),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(NameVersionTest, NameWithNoAddressOfEitherVersionIsNotFound) {
  ExpectSocketError([] { ResolveHost(MissingHost); }, Id_WSAHOST_NOT_FOUND, "Socket Error # 11001\r\nHost not found.");
}

// The window's thread waits for a lookup as for a datagram, and its turns come in the
// same slices.
class LookupTurnsTest : public testing::Test {
protected:
  LookupTurnsTest() {
    FAntiFreeze.SetProcessMessages([this] { FTurns.push_back(Clock::now()); });
  }
  ~LookupTurnsTest() override { LookupInterceptor::SetDelay(0ms); }

  TIdAntiFreeze FAntiFreeze;
  std::vector<Clock::time_point> FTurns;
};

TEST_F(LookupTurnsTest, SlowLookupLeavesTheWindowItsTurnsAndSendsOnlyOnceItIsDone) {
  LookupInterceptor::SetDelay(1200ms);
  const FakeNtpServer server(AnswerWith(ReplyReceived, ReplyTransmitted));
  std::vector<int> requestsAtTurns;
  FAntiFreeze.SetProcessMessages([&] {
    FTurns.push_back(Clock::now());
    requestsAtTurns.push_back(server.Requests());
  });
  SntpProbe client(server);
  client.SetHost(SlowLookupHost);

  const Clock::time_point start = Clock::now();
  EXPECT_EQ(Ms(client.GetDateTime()), ReplyTransmittedMs);
  const Clock::time_point end = Clock::now();

  // Slices of 250 ms: four turns in 1.2 s, none longer apart than a slice and its turn.
  EXPECT_GE(FTurns.size(), 4u);
  EXPECT_LT(LongestGap(start, FTurns, end), LongestWaitForATurn);
  EXPECT_EQ(std::count(requestsAtTurns.begin(), requestsAtTurns.end(), 0), static_cast<long>(requestsAtTurns.size()));
  EXPECT_EQ(server.Requests(), 1);
}

TEST_F(LookupTurnsTest, SilentResolverGivesItsErrorWithTheWindowsTurns) {
  LookupInterceptor::SetDelay(1000ms);
  TIdSNTP client;
  client.SetHost(SilentResolverHost);

  const Clock::time_point start = Clock::now();
  ExpectSocketError([&client] { client.GetDateTime(); }, Id_WSATRY_AGAIN,
                    "Socket Error # 11002\r\nNon-authoritative response (try again or check DNS setup).");
  const Clock::time_point end = Clock::now();

  EXPECT_GE(FTurns.size(), 3u);
  EXPECT_LT(LongestGap(start, FTurns, end), LongestWaitForATurn);
}

TEST_F(LookupTurnsTest, OffTheWindowsThreadTheLookupRunsWhereItIsAsked) {
  LookupInterceptor::SetDelay(300ms);
  std::thread([] { EXPECT_EQ(AddressText(ResolveHost(SlowLookupHost)), "127.0.0.1"); }).join();
  FAntiFreeze.SetActive(false);
  EXPECT_EQ(AddressText(ResolveHost(SlowLookupHost)), "127.0.0.1");

  EXPECT_TRUE(FTurns.empty());
}

// A name that answered in one sync and has no address in the next leaves no peer
// behind: the address it had is another entry's, and neither is the other's server,
// whichever comes first.
TEST(ServerListLookupTest, NameGoneSinceTheLastSyncIsNoOtherEntrysServer) {
  const std::vector<std::unique_ptr<FakeNtpServer>> servers = FakeServersOnOnePort({AnswerAhead(5s), AnswerAhead(5s)});
  for (const bool goneFirst : {true, false}) {
    ShiftedRealClock clock(0s);
    TIdSNTP like;
    like.SetPort(servers[0]->Port());
    TServerGroup group;
    const std::string list = goneFirst ? std::string(VanishingHost) + " 127.0.0.1 127.0.0.2"
                                       : std::string("127.0.0.1 ") + VanishingHost + " 127.0.0.2";
    ASSERT_EQ(group.Sync(list, like, TSyncTrigger::User, NoQuestion).Outcome, TSyncOutcome::Set);

    const LookupInterceptor::ScopedNameTakenAway gone;
    const TSyncReport report = group.Sync(list, like, TSyncTrigger::User, NoQuestion);

    ASSERT_EQ(report.Answers.size(), 3u);
    const std::size_t vanished = goneFirst ? 0 : 1;
    EXPECT_EQ(report.Answers[vanished].State, TServerState::Failed);
    for (const TServerAnswer& answer : report.Answers) EXPECT_EQ(answer.SameServerAs, "") << report.Box;
    EXPECT_EQ(report.Agreement, "2 of 3 servers agree") << report.Box;
  }
}

// A plain server the network has no route to fails at its send, as a refused or
// unreachable NTS key exchange fails; but only NTS servers' failures say that the
// network may block NTS: a plain server's say what failed, alone or in a list.
TEST(ServerListLookupTest, PlainServerOutOfReachIsNoSignOfBlockedNts) {
  for (const std::string text : {"192.0.2.1", "192.0.2.1 192.0.2.2"}) {
    const std::string said = InANetworkOfItsOwn([&]() -> std::string {
      TIdSNTP like;
      TServerGroup group;
      try {
        return group.Sync(text, like, TSyncTrigger::User, NoQuestion).Box;
      } catch (const Exception& error) {
        return MessageOnOneLine(error);
      }
    });
    if (said == "no namespace") GTEST_SKIP() << "no network namespace can be made here";
    EXPECT_NE(said.find("Socket Error # 10051"), std::string::npos) << said;
    EXPECT_EQ(said.find("NTS"), std::string::npos) << said;
  }
}

// A list whose every name the resolver gives no answer for says the computer seems
// offline, then what each said; one name that resolves says nothing of the kind.
TEST(ServerListLookupTest, NoNameLookedUpSaysTheComputerSeemsOffline) {
  const FakeNtpServer server(AnswerAhead(5s));
  ShiftedRealClock clock(0s);
  TIdSNTP like;
  like.SetPort(server.Port());
  TServerGroup group;
  const std::string offline = "This computer seems to be offline: no server's name could be looked up";

  const std::string silent = std::string(SilentResolverHost) + " " + SilentResolverHost + ".";
  const TSyncReport none = group.Sync(silent, like, TSyncTrigger::User, NoQuestion);
  const TSyncReport one = group.Sync(silent + " 127.0.0.1", like, TSyncTrigger::User, NoQuestion);

  EXPECT_EQ(none.Box.rfind(offline, 0), 0u) << none.Box;
  // Both failed alike: named together, what they said once.
  EXPECT_NE(none.Box.find(silent.substr(0, silent.find(' ')) + ", " + SilentResolverHost + ".: Socket Error # 11002"),
            std::string::npos)
      << none.Box;
  EXPECT_EQ(none.Box.find("Socket Error # 11002", none.Box.find("Socket Error # 11002") + 1), std::string::npos)
      << none.Box;
  EXPECT_EQ(one.Box.find(offline), std::string::npos) << one.Box;
}

}  // namespace
