#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "FakeNtpServer.h"
#include "SntpProbe.h"
#include "TestSupport.h"
#include "sntp/IdAntiFreeze.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

const NtpTimestamp Forged = NtpAt(2001, 1, 1, 0, 0, 0, 0);

// Datagrams a millisecond the fake server can send: a send costs about 0.33 ms under
// Wine, 9 microseconds on Linux.
#if defined(_WIN32)
constexpr int FloodPerMillisecond = 2;
#else
constexpr int FloodPerMillisecond = 20;
#endif

// Replies to the request from another port for 500 ms, FloodPerMillisecond a
// millisecond, and with `genuineAt` the real reply from the server's port at that
// point of the stream.
FakeResponder Flood(std::optional<milliseconds> genuineAt) {
  return [genuineAt](const TIdBytes& request) {
    std::vector<FakeDatagram> datagrams;
    for (int i = 0; i < 500 * FloodPerMillisecond; ++i) {
      const milliseconds at(i / FloodPerMillisecond);
      if (genuineAt && at == *genuineAt && i % FloodPerMillisecond == 0)
        datagrams.push_back({NtpReply(request, ReplyReceived, ReplyTransmitted), at});
      datagrams.push_back({NtpReply(request, ReplyReceived, Forged), at, true});
    }
    return datagrams;
  };
}

// How much longer than its time-out a wait may take on a loaded two-core machine.
constexpr milliseconds LoadMargin = 250ms;

milliseconds TimeOf(const std::function<void()>& action) {
  const auto start = steady_clock::now();
  action();
  return duration_cast<milliseconds>(steady_clock::now() - start);
}

// The longest time the window went without a turn, from `start` on.
milliseconds LongestWithoutATurn(steady_clock::time_point start, const std::vector<steady_clock::time_point>& turns) {
  milliseconds longest{0};
  for (const steady_clock::time_point turn : turns) {
    longest = std::max(longest, duration_cast<milliseconds>(turn - start));
    start = turn;
  }
  return longest;
}

TEST(HostileServerTest, FloodFromAnotherPortDoesNotHideTheReply) {
  const FakeNtpServer server(Flood(300ms));
  // The reply comes 300 ms into the flood: the wait ends there, not at its deadline.
  const milliseconds timeout = 3000ms;
  SntpProbe client(server, static_cast<int>(timeout.count()));
  TDateTime result = 0;
  const milliseconds took = TimeOf([&] { result = client.GetDateTime(); });
  EXPECT_EQ(Ms(result), ReplyTransmittedMs);
  EXPECT_LT(took, timeout);
}

TEST(HostileServerTest, FloodFromAnotherPortCannotStretchTheWait) {
  const FakeNtpServer server(Flood(std::nullopt));
  const milliseconds timeout = 200ms;
  SntpProbe client(server, static_cast<int>(timeout.count()));
  TDateTime result = 1;
  const milliseconds took = TimeOf([&] { result = client.GetDateTime(); });
  EXPECT_EQ(result, 0);
  EXPECT_GE(took, timeout);
  EXPECT_LT(took, timeout + LoadMargin);
}

TEST(HostileServerTest, WindowGetsItsTurnWhileAFloodIsDropped) {
  TIdAntiFreeze antiFreeze;
  std::vector<steady_clock::time_point> turns;
  antiFreeze.SetProcessMessages([&turns] { turns.push_back(steady_clock::now()); });
  const FakeNtpServer server(Flood(std::nullopt));
  SntpProbe client(server, 600);

  const auto start = steady_clock::now();
  EXPECT_EQ(client.GetDateTime(), 0);

  EXPECT_GE(turns.size(), 2u);
  EXPECT_LT(LongestWithoutATurn(start, turns), LongestWaitForATurn);
}

// Datagrams from the server's own address and port that the receive must drop,
// coming faster than it can take them (its filter is slowed), so the socket never
// runs dry: the wait still ends at its deadline, and the window still gets its turns.
TEST(HostileServerTest, StreamThatOutpacesTheReceiveCannotStretchTheWait) {
  TIdAntiFreeze antiFreeze;
  std::vector<steady_clock::time_point> turns;
  antiFreeze.SetProcessMessages([&turns] { turns.push_back(steady_clock::now()); });
  const FakeNtpServer server([](const TIdBytes& request) {
    std::vector<FakeDatagram> stream;
    for (int i = 0; i < 4000; ++i) stream.push_back({NtpReply(request, ReplyReceived, Forged), microseconds(250 * i)});
    return stream;
  });
  TIdUDPClient client;
  client.SetHost("127.0.0.1");
  client.SetPort(server.Port());
  const milliseconds timeout = 600ms;
  client.SetReceiveTimeout(static_cast<int>(timeout.count()));
  client.SendBuffer(client.ResolvePeer(), TIdBytes(48, 0));
  TIdBytes buffer(48);
  const auto slowRefusal = [](const std::uint8_t*, std::size_t, bool) {
    std::this_thread::sleep_for(1ms);
    return TIdDatagramAction::Drop;
  };

  const auto start = steady_clock::now();
  std::size_t received = 1;
  const milliseconds took = TimeOf([&] { received = client.ReceiveBuffer(buffer, slowRefusal); });

  EXPECT_EQ(received, 0u);
  EXPECT_GE(took, timeout);
  EXPECT_LT(took, timeout + LoadMargin);
  EXPECT_GE(turns.size(), 2u);
  EXPECT_LT(LongestWithoutATurn(start, turns), LongestWaitForATurn);
}

class ShortDatagramTest : public testing::TestWithParam<std::size_t> {};

TEST_P(ShortDatagramTest, GivesNoTimeAndChangesNoField) {
  const FakeNtpServer server(Numbered([](int n, const TIdBytes& request) {
    TIdBytes reply = NtpReply(request, ReplyReceived, ReplyTransmitted);
    if (n == 1) reply.resize(GetParam());
    return std::vector<FakeDatagram>{{reply}};
  }));
  SntpProbe client(server);
  ASSERT_NE(client.GetDateTime(), 0);
  const TNTPExchange before = client.LastExchange();

  EXPECT_EQ(client.GetDateTime(), 0);
  EXPECT_EQ(client.LastExchange(), before);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortDatagramTest, testing::Values(0u, 1u, 47u));

TEST(HostileServerTest, DuplicatedAndLateRepliesAreTakenOnlyByTheirOwnExchange) {
  const FakeNtpServer server(Numbered([](int n, const TIdBytes& request) {
    const TIdBytes reply = NtpReply(request, ReplyReceived, NtpAt(2020, 7, 19, 10, 0, n, 0));
    // Every reply twice, the second copy late enough to meet the next exchange.
    return std::vector<FakeDatagram>{{reply}, {reply, 30ms}};
  }));
  SntpProbe client(server);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(Ms(client.GetDateTime()), Ms(MakeDateTime(2020, 7, 19, 10, 0, n, 0))) << n;
    std::this_thread::sleep_for(40ms);
  }
}

// On Windows the receive fails with 10054 instead, which Wine never reports.
TEST(HostileServerTest, ClosedPortIsNoAnswer) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows answers a closed port with socket error 10054";
#endif
  const TFakeSocket probe = BindUdp("127.0.0.1", 0);
  ASSERT_NE(probe, -1);
  const std::uint16_t port = LocalPort(probe);
  CloseSocket(probe);  // nothing listens on that port now

  TIdSNTP client;
  client.SetHost("127.0.0.1");
  client.SetPort(port);
  client.SetReceiveTimeout(200);
  EXPECT_EQ(client.GetDateTime(), 0);
}

}  // namespace
