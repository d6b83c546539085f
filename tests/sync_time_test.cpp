#include <gtest/gtest.h>

#include "FakeNtpServer.h"
#include "SntpProbe.h"
#include "TestSupport.h"
#include "sntp/IdSNTP.h"

namespace {

struct SyncCase {
  const char* Name;
  TUtcTime Request;  // T1
  NtpTimestamp Received;
  NtpTimestamp Transmitted;
  TUtcTime Arrival;  // T4
  TUtcTime Set;
};

class SyncTimeTest : public testing::TestWithParam<SyncCase> {};

// The clock is set to T1 + offset + delay of its own exchange, rounded to the millisecond.
TEST_P(SyncTimeTest, SetsTheClockToTheServersTimeCorrectedForTheDelay) {
  const SyncCase& c = GetParam();
  FakeClock clock({c.Request, c.Arrival});
  const FakeNtpServer server(AnswerWith(c.Received, c.Transmitted));
  SntpProbe client(server);

  EXPECT_TRUE(client.SyncTime());

  ASSERT_EQ(clock.Written.size(), 1u);
  EXPECT_EQ(Iso(clock.Written[0]), Iso(c.Set));
}

INSTANTIATE_TEST_SUITE_P(
    Exchanges, SyncTimeTest,
    testing::Values(
        // Delay 0.040 s, offset 4.990 s.
        SyncCase{"delayAndOffset", UtcAt(2020, 7, 19, 10, 0, 0, 0), ReplyReceived, ReplyTransmitted,
                 UtcAt(2020, 7, 19, 10, 0, 0, 50), UtcAt(2020, 7, 19, 10, 0, 5, 30)},
        // Delay 0, offset 5 s: the sum lies just below 10:00:05.000 and rounds up to it.
        SyncCase{"roundsToNearest", UtcAt(2020, 7, 19, 10, 0, 0, 0), NtpAt(2020, 7, 19, 10, 0, 5, 0),
                 NtpAt(2020, 7, 19, 10, 0, 5, 10), UtcAt(2020, 7, 19, 10, 0, 0, 10), UtcAt(2020, 7, 19, 10, 0, 5, 0)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SyncTimeNoAnswerTest, SilentServerLeavesTheClockAloneAfterTwoRequests) {
  FakeClock clock({UtcAt(2020, 7, 19, 10, 0, 0, 0)});
  const FakeNtpServer server([](const TIdBytes&) { return std::vector<FakeDatagram>{}; });
  SntpProbe client(server, 100);

  EXPECT_EQ(client.GetDateTime(), 0);
  EXPECT_FALSE(client.SyncTime());

  EXPECT_EQ(server.Requests(), 2);
  EXPECT_TRUE(clock.Written.empty());
}

TEST(SyncTimeNoAnswerTest, RefusedClockChangeIsFalse) {
  FakeClock clock({UtcAt(2020, 7, 19, 10, 0, 0, 0)});
  clock.WriteSucceeds = false;
  const FakeNtpServer server(AnswerWith(NtpAt(2020, 7, 19, 10, 0, 5, 0), NtpAt(2020, 7, 19, 10, 0, 5, 0)));
  SntpProbe client(server);

  EXPECT_FALSE(client.SyncTime());
  EXPECT_EQ(clock.Written.size(), 1u);
}

}  // namespace
