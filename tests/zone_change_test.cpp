#include <gtest/gtest.h>

#include "FakeNtpServer.h"
#include "LinuxTestSupport.h"
#include "SntpProbe.h"
#include "TestSupport.h"
#include "sntp/IdSNTP.h"

namespace {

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

}  // namespace
