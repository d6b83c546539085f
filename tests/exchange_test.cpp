/*
 * Runs whole request and reply exchanges between the client and a fake NTP server on the loopback.
 * Each test gives the server a responder that decides which datagrams go back, when, and from
 * which sender, then asks the client for the time. A usable reply yields the server's transmit
 * time, no usable reply yields 0, and a socket error is raised as an exception. Where the exact
 * delay, offset or request bytes matter, a fake clock supplies the local times.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "FakeNtpServer.h"
#include "SntpProbe.h"
#include "TestSupport.h"
#include "sntp/IdException.h"
#include "sntp/IdSNTP.h"

namespace {

using namespace std::chrono_literals;

// Put into replies that must not be accepted. It differs from ReplyTransmitted, so the returned
// time shows which datagram the client took.
const NtpTimestamp Later = NtpAt(2020, 7, 19, 10, 0, 9, 0);

TEST(ExchangeTest, ComputesDelayAndOffsetFromTheFourTimestamps) {
  // The first reading stamps the request, the second the reply's arrival. With these at 0 and
  // 0.050 s, a delay of (T4 - T1) - (T3 - T2) = 0.040 and an offset of ((T2 - T1) + (T3 - T4)) / 2
  // = 4.990 put the server's receive and transmit at 5.010 and 5.020 s.
  const FakeClock clock({UtcAt(2020, 7, 19, 10, 0, 0, 0), UtcAt(2020, 7, 19, 10, 0, 0, 50)});
  const FakeNtpServer server(AnswerWith(ReplyReceived, ReplyTransmitted));
  SntpProbe client(server);

  // The result is the transmit time as the server sent it, with no delay added.
  EXPECT_EQ(Ms(client.GetDateTime()), ReplyTransmittedMs);
  // Stored in days; a microsecond of slack covers the rounding of date-time doubles.
  EXPECT_NEAR(client.RoundTripDelay() * 86400, 0.040, 1e-6);
  EXPECT_NEAR(client.GetAdjustmentTime() * 86400, 4.990, 1e-6);
  EXPECT_EQ(Ms(client.LastExchange().Destination), Ms(MakeDateTime(2020, 7, 19, 10, 0, 0, 50)));
}

TEST(ExchangeTest, RequestCarriesOnlyItsHeaderAndTransmitTime) {
  const FakeClock clock({UtcAt(2020, 7, 19, 12, 0, 0, 0)});
  const FakeNtpServer server([](const TIdBytes&) { return std::vector<FakeDatagram>{}; });
  SntpProbe client(server, 50);

  client.GetDateTime();

  // 48 bytes. 0x1B is 00 011 011: leap 0, version 3, mode 3 (client). The transmit time fills the
  // last eight bytes, seconds first, high byte first.
  const TIdBytes expected{0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          // 3804148800 = 0xE2BEB440, fraction 0
                          0xE2, 0xBE, 0xB4, 0x40, 0, 0, 0, 0};
  ASSERT_EQ(server.RequestLog().size(), 1u);
  EXPECT_EQ(server.RequestLog()[0], expected);
}

struct UnusableCase {
  const char* Name;
  std::uint8_t Stratum;
  std::uint8_t Leap;
  NtpTimestamp Transmit;
  bool CheckStratum;
  bool Usable;
};

class UnusableReplyTest : public testing::TestWithParam<UnusableCase> {};

// A disregarded reply still leaves its offset and delay behind.
TEST_P(UnusableReplyTest, YieldsZeroButKeepsTheReplysFields) {
  const UnusableCase& c = GetParam();
  const FakeNtpServer server([&c](const TIdBytes& request) {
    return std::vector<FakeDatagram>{{NtpReply(request, ReplyReceived, c.Transmit, c.Stratum, c.Leap)}};
  });
  SntpProbe client(server);
  client.SetCheckStratum(c.CheckStratum);

  const TDateTime result = client.GetDateTime();

  EXPECT_EQ(result == 0, !c.Usable);
  // With no transmit time, 0 and 0 still convert like any timestamp, to the start of era 1 in
  // 2036, so the field is filled even then.
  EXPECT_EQ(Ms(client.LastExchange().Transmit), Ms(TIdSNTP::NTPToDateTime(c.Transmit.Second, c.Transmit.Fraction)));
  EXPECT_NE(client.GetAdjustmentTime(), 0);
}

// After the name come stratum and then leap. The two stratum 16 rows send the same reply and
// differ only in whether the stratum is checked.
INSTANTIATE_TEST_SUITE_P(Replies, UnusableReplyTest,
                         testing::Values(UnusableCase{"leap3", 1, 3, ReplyTransmitted, true, false},
                                         UnusableCase{"stratum0", 0, 0, ReplyTransmitted, true, false},
                                         UnusableCase{"stratum16", 16, 0, ReplyTransmitted, true, false},
                                         UnusableCase{"stratum16unchecked", 16, 0, ReplyTransmitted, false, true},
                                         UnusableCase{"noTransmitTime", 1, 0, NtpTimestamp{0, 0}, true, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ExchangeTest, OversizedReplyRaisesMessageTooLongAndChangesNoField) {
  // Requests count from 0: the first gets a good reply that fills the fields, the second one of 49
  // bytes, one more than a reply has. It also carries Later, so any field taken from it would show
  // in the comparison.
  const FakeNtpServer server(Numbered([](int n, const TIdBytes& request) {
    TIdBytes reply = NtpReply(request, ReplyReceived, n == 0 ? ReplyTransmitted : Later);
    if (n == 1) reply.resize(49);
    return std::vector<FakeDatagram>{{reply}};
  }));
  SntpProbe client(server);
  ASSERT_NE(client.GetDateTime(), 0);
  const TNTPExchange before = client.LastExchange();

  ExpectSocketError([&client] { client.GetDateTime(); }, 10040, "Socket Error # 10040\r\nMessage too long.");
  EXPECT_EQ(client.LastExchange(), before);
}

TEST(ExchangeTest, SilentServerYieldsZeroOnceTheWaitIsOver) {
  const FakeNtpServer server([](const TIdBytes&) { return std::vector<FakeDatagram>{}; });
  SntpProbe client(server, 200);
  // A steady clock, so setting the system time during the wait can't distort the measurement.
  const auto start = std::chrono::steady_clock::now();

  EXPECT_EQ(client.GetDateTime(), 0);

  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  // One request only: the client doesn't ask again when the wait runs out.
  EXPECT_EQ(server.Requests(), 1);
}

TEST(ExchangeTest, DatagramsFromAnotherSenderAreDropped) {
  const FakeNtpServer server([](const TIdBytes& request) {
    // The flag true sends the datagram from another sender. It arrives first, so the client must
    // drop it and go on waiting for the real reply 20 ms later.
    return std::vector<FakeDatagram>{{NtpReply(request, ReplyReceived, Later), 0ms, true},
                                     {NtpReply(request, ReplyReceived, ReplyTransmitted), 20ms}};
  });
  SntpProbe client(server);

  EXPECT_EQ(Ms(client.GetDateTime()), ReplyTransmittedMs);
}

TEST(ExchangeTest, AnswerOnlyFromAnotherSenderIsNoAnswer) {
  const FakeNtpServer server([](const TIdBytes& request) {
    return std::vector<FakeDatagram>{{NtpReply(request, ReplyReceived, ReplyTransmitted), 0ms, true}};
  });
  SntpProbe client(server, 200);

  EXPECT_EQ(client.GetDateTime(), 0);
}

TEST(ExchangeTest, ReplyWithAForgedOriginateIsDropped) {
  const FakeNtpServer server([](const TIdBytes& request) {
    TIdBytes forged = NtpReply(request, ReplyReceived, Later);
    // Bytes 24 to 31 hold the originate time, which has to echo the request's transmit time. One
    // flipped bit in its last byte is enough for a mismatch.
    forged[31] ^= 1;
    return std::vector<FakeDatagram>{{forged}, {NtpReply(request, ReplyReceived, ReplyTransmitted), 20ms}};
  });
  SntpProbe client(server);

  EXPECT_EQ(Ms(client.GetDateTime()), ReplyTransmittedMs);
}

TEST(ExchangeTest, LateReplyToAnEarlierRequestIsNotTakenForTheNext) {
  const FakeNtpServer server(Numbered([](int n, const TIdBytes& request) {
    // 250 ms is past the client's wait of 150 ms, so the first call gives up before this reply is
    // sent.
    if (n == 0) return std::vector<FakeDatagram>{{NtpReply(request, ReplyReceived, Later), 250ms}};
    return std::vector<FakeDatagram>{{NtpReply(request, ReplyReceived, ReplyTransmitted), 20ms}};
  }));
  SntpProbe client(server, 150);

  EXPECT_EQ(client.GetDateTime(), 0);
  // Without this wait the second request could go out before the late reply, and the test would
  // prove nothing. The late reply echoes the first request's transmit time, so it doesn't match
  // the second.
  ASSERT_TRUE(server.WaitForSent(1));  // the late reply now waits on the client's socket

  EXPECT_EQ(Ms(client.GetDateTime()), ReplyTransmittedMs);
  EXPECT_EQ(server.Requests(), 2);
}

TEST(ExchangeTest, LocalhostInAnyLetterCaseReachesTheLoopbackServer) {
  const FakeNtpServer server(AnswerWith(ReplyReceived, ReplyTransmitted));
  SntpProbe client(server);
  for (const char* host : {"localhost", "LOCALHOST", "LocalHost"}) {
    // Replaces only the host; the port stays the fake server's.
    client.SetHost(host);
    EXPECT_EQ(Ms(client.GetDateTime()), ReplyTransmittedMs) << host;
  }
}

TEST(ExchangeTest, NameThatDoesNotResolveRaisesHostNotFound) {
  TIdSNTP client;
  client.SetHost(UnresolvableHost);
  // A failed lookup raises an error, unlike a silent server, which yields 0.
  ExpectSocketError([&client] { client.GetDateTime(); }, 11001, "Socket Error # 11001\r\nHost not found.");
}

}  // namespace
