#include <gtest/gtest.h>

#include "FakeNtpServer.h"
#include "LookupInterceptor.h"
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

// Where the zone's bias at the local clock's time differs from the bias at the
// server's time, or changes during the exchange: the clock must still get the
// server's instant (here the server answers at once, so T2 = T3).
struct ZoneChangeCase {
  const char* Name;
  const char* Zone;
  TUtcTime Request;
  TUtcTime Arrival;
  TUtcTime Server;
  TUtcTime Set;
  friend void PrintTo(const ZoneChangeCase& c, std::ostream* os) { *os << c.Name; }
};

class ZoneChangeTest : public testing::TestWithParam<ZoneChangeCase> {};

TEST_P(ZoneChangeTest, SetsTheClockToTheServersInstant) {
  const ZoneChangeCase& c = GetParam();
  const ScopedTimeZone zone(c.Zone);
  FakeClock clock({c.Request, c.Arrival});
  const FakeNtpServer server(AnswerWith(NtpAt(c.Server), NtpAt(c.Server)));
  SntpProbe client(server);

  EXPECT_TRUE(client.SyncTime());

  ASSERT_EQ(clock.Written.size(), 1u);
  // The request's stamp can come back a millisecond short (the fraction is cut).
  EXPECT_LE(std::chrono::abs(clock.Written[0] - c.Set), std::chrono::milliseconds(1))
      << Iso(clock.Written[0]) << " instead of " << Iso(c.Set);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, ZoneChangeTest,
    testing::Values(
        // 02:30 CEST, the first of the two 02:30s.
        ZoneChangeCase{"berlinFirstRepeatedHour", "Europe/Berlin", UtcAt(2026, 10, 25, 0, 30, 0, 0),
                       UtcAt(2026, 10, 25, 0, 30, 0, 0), UtcAt(2026, 10, 25, 0, 30, 5, 0),
                       UtcAt(2026, 10, 25, 0, 30, 5, 0)},
        // Summer time ends between the local clock's time and the server's.
        ZoneChangeCase{"berlinChangeBetweenClockAndServer", "Europe/Berlin", UtcAt(2026, 10, 25, 0, 59, 58, 0),
                       UtcAt(2026, 10, 25, 0, 59, 58, 0), UtcAt(2026, 10, 25, 1, 0, 3, 0),
                       UtcAt(2026, 10, 25, 1, 0, 3, 0)},
        // Summer time ends between the request and the reply: 20 ms there and back.
        ZoneChangeCase{"berlinChangeDuringTheExchange", "Europe/Berlin", UtcAt(2026, 10, 25, 0, 59, 59, 990),
                       UtcAt(2026, 10, 25, 1, 0, 0, 10), UtcAt(2026, 10, 25, 1, 0, 5, 0),
                       UtcAt(2026, 10, 25, 1, 0, 5, 10)},
        // 01:30 EST, the second of the two 01:30s.
        ZoneChangeCase{"newYorkSecondRepeatedHour", "America/New_York", UtcAt(2026, 11, 1, 6, 30, 0, 0),
                       UtcAt(2026, 11, 1, 6, 30, 0, 0), UtcAt(2026, 11, 1, 6, 30, 5, 0),
                       UtcAt(2026, 11, 1, 6, 30, 5, 0)},
        // 01:45 of the first of two half hours, daylight time there being 30 minutes.
        ZoneChangeCase{"lordHoweFirstRepeatedHalfHour", "Australia/Lord_Howe", UtcAt(2026, 4, 4, 14, 45, 0, 0),
                       UtcAt(2026, 4, 4, 14, 45, 0, 0), UtcAt(2026, 4, 4, 14, 45, 5, 0),
                       UtcAt(2026, 4, 4, 14, 45, 5, 0)},
        // A clock months off, on the other side of a change.
        ZoneChangeCase{"berlinWinterClockSummerServer", "Europe/Berlin", UtcAt(2026, 1, 15, 12, 0, 0, 0),
                       UtcAt(2026, 1, 15, 12, 0, 0, 0), UtcAt(2026, 7, 15, 12, 0, 0, 0),
                       UtcAt(2026, 7, 15, 12, 0, 0, 0)},
        ZoneChangeCase{"newYorkSummerClockWinterServer", "America/New_York", UtcAt(2026, 8, 15, 12, 0, 0, 0),
                       UtcAt(2026, 8, 15, 12, 0, 0, 0), UtcAt(2026, 2, 15, 12, 0, 0, 0),
                       UtcAt(2026, 2, 15, 12, 0, 0, 0)}),
    [](const auto& info) { return std::string(info.param.Name); });

// The request is stamped once the name is looked up, so a slow resolver counts as no
// network delay. Here the clock is the real one, the server runs 5 s ahead of it and
// each lookup takes 400 ms.
TEST(SyncTimeLookupTest, SlowLookupDoesNotMoveTheClock) {
  using namespace std::chrono_literals;
  LookupInterceptor::SetDelay(400ms);
  const FakeNtpServer server([](const TIdBytes& request) {
    const NtpTimestamp now = NtpNow(5s);
    return std::vector<FakeDatagram>{{NtpReply(request, now, now)}};
  });
  RecordingRealClock clock;
  TIdSNTP client;
  client.SetHost(SlowLookupHost);
  client.SetPort(server.Port());

  EXPECT_TRUE(client.SyncTime());
  LookupInterceptor::SetDelay(0ms);

  ASSERT_EQ(clock.Settings.size(), 1u);
  const auto error = clock.Settings[0].Given - (clock.Settings[0].At + 5s);
  // Half the lookup, 200 ms, if it counted as delay; the millisecond cuts and loopback
  // stay far below the bound.
  EXPECT_LT(std::chrono::abs(error), 50ms);
}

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
