/*
 * Checks the steps that lead from a received datagram to a clock offset: decoding its bytes into
 * words, judging whether it answers the request that was sent, and working out delay and offset
 * from four timestamps. Everything runs on buffers and values built in memory, so no socket is
 * involved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "SntpProbe.h"
#include "TestSupport.h"
#include "sntp/IdNTPGram.h"

namespace {

TEST(ParseNTPGramTest, ReadsEveryWordBigEndian) {
  std::array<std::uint8_t, NTPGramSize> bytes{};
  // Each byte holds its offset plus one, so a word's value tells where it was read: RefID,
  // 0x0D0E0F10, starts at offset 12.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);

  const TNTPGram gram = ParseNTPGram(bytes);

  EXPECT_EQ(gram.Head1, 1);
  EXPECT_EQ(gram.Head2, 2);
  EXPECT_EQ(gram.Head3, 3);
  EXPECT_EQ(gram.Head4, 4);
  EXPECT_EQ(gram.RootDelay, 0x05060708u);
  EXPECT_EQ(gram.RefID, 0x0D0E0F10u);
  EXPECT_EQ(gram.Org1, 0x191A1B1Cu);
  EXPECT_EQ(gram.Xmit2, 0x2D2E2F30u);
}

struct VerdictCase {
  const char* Name;
  std::size_t Length;
  // Marks a longer datagram cut down to Length bytes, which is how 48 bytes can still be
  // Oversized.
  bool Truncated;
  bool EchoesTheRequest;
  TDatagramVerdict Verdict;
  friend void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.Name; }
};

class JudgeDatagramTest : public testing::TestWithParam<VerdictCase> {};

// The request's transmit timestamp comes back as the reply's originate timestamp.
TEST_P(JudgeDatagramTest, TellsTheReplyFromWhatIsTooShortTooLongOrAnotherRequests) {
  const VerdictCase& c = GetParam();
  std::array<std::uint8_t, NTPGramSize> request{};
  request[0] = 0x1B;
  // Gives the transmit timestamp the bytes 0xC8 to 0xCF, all different from the 0x11 filler, so
  // only a real copy can match.
  for (std::size_t i = 40; i < 48; ++i) request[i] = static_cast<std::uint8_t>(0xA0 + i);
  std::vector<std::uint8_t> datagram(c.Length, 0x11);
  // The originate timestamp fills bytes 24 to 31; in a shorter datagram the copy would write past
  // the end.
  if (c.Length >= 32)
    std::copy(request.begin() + 40, request.end(), datagram.begin() + 24);
  // Turns the last echoed byte from 0xCF into 0xCE: a single wrong bit must be enough to reject
  // the reply.
  if (!c.EchoesTheRequest && c.Length >= 32) datagram[31] ^= 1;

  EXPECT_EQ(JudgeDatagram(datagram.data(), datagram.size(), c.Truncated, request), c.Verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, JudgeDatagramTest,
    testing::Values(VerdictCase{"reply", 48, false, true, TDatagramVerdict::Reply},
                    VerdictCase{"forged", 48, false, false, TDatagramVerdict::ForAnotherRequest},
                    VerdictCase{"empty", 0, false, true, TDatagramVerdict::Short},
                    VerdictCase{"oneByteShort", 47, false, true, TDatagramVerdict::Short},
                    VerdictCase{"cutToFit", 48, true, true, TDatagramVerdict::Oversized},
                    // Too long is too long, whatever it echoes.
                    VerdictCase{"cutToFitForged", 48, true, false, TDatagramVerdict::Oversized}),
    [](const auto& info) { return std::string(info.param.Name); });

// T4, the arrival time, is not part of the packet; the tests hand it to ComputeExchange
// separately.
TNTPGram ReplyWith(NtpTimestamp originate, NtpTimestamp received, NtpTimestamp transmitted) {
  TNTPGram reply;
  reply.Org1 = originate.Second;
  reply.Org2 = originate.Fraction;
  reply.Rcv1 = received.Second;
  reply.Rcv2 = received.Fraction;
  reply.Xmit1 = transmitted.Second;
  reply.Xmit2 = transmitted.Fraction;
  return reply;
}

// T1 10:00:00.000, T2 10:00:05.010, T3 10:00:05.020, T4 10:00:00.050.
TEST(ComputeExchangeTest, GivesDelayAndOffsetFromTheFourTimestamps) {
  const TNTPGram reply = ReplyWith(NtpAt(2020, 7, 19, 10, 0, 0, 0), ReplyReceived, ReplyTransmitted);

  // Delay is (T4 - T1) - (T3 - T2) = 0.050 - 0.010 = 0.040 s; offset is ((T2 - T1) + (T3 - T4)) /
  // 2 = (5.010 + 4.970) / 2 = 4.990 s.
  const TNTPExchange times = ComputeExchange(reply, MakeDateTime(2020, 7, 19, 10, 0, 0, 50), 0);

  // Stored in days; a microsecond of slack covers the rounding of date-time doubles.
  EXPECT_NEAR(times.RoundTripDelay * 86400, 0.040, 1e-6);
  EXPECT_NEAR(times.LocalClockOffset * 86400, 4.990, 1e-6);
  EXPECT_EQ(Ms(times.Originate), Ms(MakeDateTime(2020, 7, 19, 10, 0, 0, 0)));
  EXPECT_EQ(Ms(times.Transmit), ReplyTransmittedMs);
  EXPECT_EQ(Ms(times.Destination), Ms(MakeDateTime(2020, 7, 19, 10, 0, 0, 50)));
}

// Eight hours east of UTC: the server's times come out local, offset and delay stay.
TEST(ComputeExchangeTest, MakesTheServersTimesLocalWithTheGivenBias) {
  const TNTPGram reply = ReplyWith(NtpAt(2020, 7, 19, 10, 0, 0, 0), ReplyReceived, ReplyTransmitted);
  // The bias is UTC minus local time in days, so it is negative east of UTC: 10:00:05.020 less -8
  // hours gives 18:00:05.020.
  const TDateTime bias = -8.0 / 24;

  const TNTPExchange times = ComputeExchange(reply, MakeDateTime(2020, 7, 19, 18, 0, 0, 50), bias);

  EXPECT_EQ(Ms(times.Transmit), Ms(MakeDateTime(2020, 7, 19, 18, 0, 5, 20)));
  EXPECT_NEAR(times.RoundTripDelay * 86400, 0.040, 1e-6);
  EXPECT_NEAR(times.LocalClockOffset * 86400, 4.990, 1e-6);
}

}  // namespace
