#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "DepartureStampInterceptor.h"
#include "FakeNtpServer.h"
#include "SntpProbe.h"
#include "TestSupport.h"
#include "sntp/IdBigEndian.h"
#include "sntp/IdNTPGram.h"
#include "sntp/IdSNTP.h"
#include "sntp/os/IdStack.h"

namespace {

using namespace std::chrono_literals;

constexpr auto ServerAhead = 5s;
constexpr auto Hold = 30ms;

std::chrono::duration<double, std::milli> DaysInMs(TDateTime days) {
  return std::chrono::duration<double, std::ratio<86400>>(days);
}

struct DepartureCase {
  const char* Name;
  bool Stamped;  // the system stamps departures (Linux's kernel; Windows 10, a stand-in under Wine)
  const char* Server;  // where the fake server listens: IPv4, or IPv6 as on an IPv6-only network
};

class DepartureStampTest : public testing::TestWithParam<DepartureCase> {};

// The process is held 30 ms between reading the time the request carries and the send.
// Where the system stamps the departure, offset and set time are the server's; the
// request still carries the time read before the send. Where it doesn't, the hold
// shows as it always did: half of it in the offset.
TEST_P(DepartureStampTest, HoldBeforeTheSendCostsNothingWhereTheDepartureIsStamped) {
  const DepartureCase& c = GetParam();
  const TFakeSocket probe = BindUdp(c.Server, 0);
  if (probe == -1) GTEST_SKIP() << "this machine has no loopback address " << c.Server;
  CloseSocket(probe);
  const ScopedDepartureStamps stamps(c.Stamped);
  const FakeNtpServer server(AnswerAhead(ServerAhead), c.Server);
  RecordingRealClock clock;
  clock.HoldAfterFirstReading = Hold;
  SntpProbe client(server);

  ASSERT_TRUE(client.SyncTime());

  ASSERT_EQ(clock.Settings.size(), 1u);
  const auto setAhead = clock.Settings[0].Given - std::chrono::time_point_cast<TUtcTime::duration>(clock.Settings[0].AsOf());
  const auto offsetError = DaysInMs(client.GetAdjustmentTime()) - ServerAhead;
  const auto setError = std::chrono::duration<double, std::milli>(setAhead - ServerAhead);
  // The request carries the time read before the hold, and the reply echoes it.
  ASSERT_EQ(server.RequestLog().size(), 1u);
  const TIdBytes request = server.RequestLog()[0];
  const TDateTime carried = TIdSNTP::NTPToDateTime(GetBE32(&request[NTPTransmitOffset]),
                                                   GetBE32(&request[NTPTransmitOffset + 4]));
  const auto departedAfterCarried = DaysInMs(client.LastExchange().Originate - carried);
  if (c.Stamped) {
    ASSERT_TRUE(client.LastDeparture().has_value());
    EXPECT_GE(departedAfterCarried, Hold);
    EXPECT_LT(std::chrono::abs(offsetError), 5ms) << offsetError.count() << " ms";
    EXPECT_LT(std::chrono::abs(setError), 5ms) << setError.count() << " ms";
  } else {
    EXPECT_FALSE(client.LastDeparture().has_value());
    EXPECT_LT(std::chrono::abs(departedAfterCarried), 1us);
    EXPECT_GT(offsetError, Hold / 3) << offsetError.count() << " ms";
  }
}

INSTANTIATE_TEST_SUITE_P(Departures, DepartureStampTest,
                         testing::Values(DepartureCase{"stamped", true, "127.0.0.1"},
                                         DepartureCase{"stampedOverIPv6", true, "::1"},
                                         DepartureCase{"refused", false, "127.0.0.1"},
                                         DepartureCase{"refusedOverIPv6", false, "::1"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A departure stamp nobody read (its send stopped waiting for it) is dropped by the
// next wait, which then waits its time out, not reporting data at once again and again.
TEST(DepartureStampQueueTest, StampNoOneReadDoesNotEndAWait) {
  const ScopedDepartureStamps stamps(true);
  TIdSocketHandle socket = IdInvalidSocket;
  ASSERT_EQ(IdOpenUDPSocket(TIdIPVersion::IPv4, socket), 0);
  ASSERT_EQ(IdBindAnyPort(socket, TIdIPVersion::IPv4), 0);
  ASSERT_TRUE(IdStampDepartures(socket));
  const FakeNtpServer silent([](const TIdBytes&) { return std::vector<FakeDatagram>{}; });
  const TIdBytes datagram(48, 0);
  std::size_t sent = 0;
  ASSERT_EQ(IdSendTo(socket, datagram.data(), datagram.size(), TIdPeer{TIdAddress::IPv4(0x7F000001), silent.Port()},
                     sent),
            0);

  const auto start = std::chrono::steady_clock::now();
  const std::chrono::nanoseconds busyBefore = ThreadCpuTime();
  bool readable = true;
  ASSERT_EQ(IdWaitReadable(socket, 200, readable), 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  const std::chrono::nanoseconds busy = ThreadCpuTime() - busyBefore;
  IdCloseSocket(socket);

  EXPECT_FALSE(readable);
  EXPECT_GE(waited, 190ms);
  // The wait sleeps: a stamp left in the queue would wake it again and again.
  EXPECT_LT(busy, 50ms) << busy.count() << " ns";
}

#if defined(_WIN32)
// A stamp of a clock of its own (a network card's) can lie before the send or after
// now: it is not used, and the departure is not known.
TEST(DepartureStampPlaceTest, StampBeforeTheSendOrAfterNowIsNotUsed) {
  for (const std::chrono::milliseconds off : {-1000ms, 1000ms}) {
    SCOPED_TRACE(off.count());
    const ScopedDepartureStamps stamps(true);
    const ScopedMisplacedDepartureStamps misplaced(off);
    const FakeNtpServer silent([](const TIdBytes&) { return std::vector<FakeDatagram>{}; });
    TIdSocketHandle socket = IdInvalidSocket;
    ASSERT_EQ(IdOpenUDPSocket(TIdIPVersion::IPv4, socket), 0);
    ASSERT_EQ(IdBindAnyPort(socket, TIdIPVersion::IPv4), 0);
    ASSERT_TRUE(IdStampDepartures(socket));
    const TIdBytes datagram(48, 0);
    std::size_t sent = 0;
    std::optional<std::chrono::system_clock::time_point> departed;
    ASSERT_EQ(IdSendToStamped(socket, datagram.data(), datagram.size(),
                              TIdPeer{TIdAddress::IPv4(0x7F000001), silent.Port()}, sent, departed),
              0);
    IdCloseSocket(socket);
    EXPECT_FALSE(departed);
  }
}
#endif

#if defined(_WIN32)
// Two sockets' stamped sends interleaved, as a list's servers send, with every stamp
// late: each socket drains its own late stamp at its next send, so none fills its room
// and loses the stamps that would come.
TEST(DepartureStampQueueTest, LateStampsOfInterleavedSocketsAreEachDrainedByTheirSocket) {
  const ScopedLateDepartureStamps stamps;
  const FakeNtpServer silent([](const TIdBytes&) { return std::vector<FakeDatagram>{}; });
  TIdSocketHandle sockets[2] = {IdInvalidSocket, IdInvalidSocket};
  for (TIdSocketHandle& socket : sockets) {
    ASSERT_EQ(IdOpenUDPSocket(TIdIPVersion::IPv4, socket), 0);
    ASSERT_EQ(IdBindAnyPort(socket, TIdIPVersion::IPv4), 0);
    ASSERT_TRUE(IdStampDepartures(socket));
  }
  const TIdBytes datagram(48, 0);
  const TIdPeer server{TIdAddress::IPv4(0x7F000001), silent.Port()};

  for (int round = 0; round < 20; ++round)
    for (const TIdSocketHandle socket : sockets) {
      std::size_t sent = 0;
      std::optional<std::chrono::system_clock::time_point> departed;
      ASSERT_EQ(IdSendToStamped(socket, datagram.data(), datagram.size(), server, sent, departed), 0);
      EXPECT_FALSE(departed);
    }
  for (const TIdSocketHandle socket : sockets) IdCloseSocket(socket);

  EXPECT_EQ(ScopedLateDepartureStamps::Lost(), 0);
}
#endif

}  // namespace

namespace {

// A process whose clock is moved (the suite runs this under libfaketime too, 400 days
// on), or whose system clock is stepped during an exchange, reads stamps of the
// kernel's clock that its own can't place: they are not used, and the offset is the
// server's all the same.
TEST(StampClockTest, StampsThatTheProcessClockCantPlaceAreNotUsed) {
  const FakeNtpServer server(AnswerAhead(ServerAhead));
  RecordingRealClock clock;
  TIdSNTP client;
  client.SetHost("127.0.0.1");
  client.SetPort(server.Port());

  ASSERT_NE(client.GetDateTime(), 0);

  // A stamp taken at its word would give a delay of the whole move, and an offset of
  // half of it; the offset is the server's within the exchange's own error, however
  // long a busy machine made the round trip. The times are cut to the millisecond, so
  // a quick round trip can come out a little below zero.
  const auto delay = DaysInMs(client.RoundTripDelay());
  EXPECT_GT(delay, -2ms) << delay.count() << " ms";
  EXPECT_LT(delay, 1s) << delay.count() << " ms";
  const auto halfRoundTrip = std::max(delay, decltype(delay)::zero()) / 2;
  EXPECT_LE(std::chrono::abs(DaysInMs(client.GetAdjustmentTime()) - ServerAhead), halfRoundTrip + 2ms)
      << DaysInMs(client.GetAdjustmentTime()).count() << " ms, delay " << delay.count() << " ms";
}

}  // namespace
