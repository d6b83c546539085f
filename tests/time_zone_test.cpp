#include <gtest/gtest.h>

#include <optional>

#include "TestSupport.h"
#include "sntp/IdException.h"
#include "sntp/IdSysTime.h"
#include "sntp/IdTimeZone.h"

namespace {

enum class Outcome { Offset, ConvertError, NoZoneInfo };

struct ZoneCase {
  TTimeZoneId Id;
  TTimeZoneInformation Zone;
  Outcome Expected;
  int OffsetMinutes;  // local minus UTC, when Expected is Offset
};

class OffsetFromUTCTest : public testing::TestWithParam<ZoneCase> {};

TEST_P(OffsetFromUTCTest, FollowsTheBiasInForce) {
  const ZoneCase& c = GetParam();
  switch (c.Expected) {
    case Outcome::Offset:
      EXPECT_EQ(OffsetFromUTC(c.Id, c.Zone), c.OffsetMinutes / 1440.0);
      break;
    case Outcome::ConvertError:
      try {
        OffsetFromUTC(c.Id, c.Zone);
        FAIL() << "no EConvertError";
      } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "Invalid argument to time encode");
      }
      break;
    case Outcome::NoZoneInfo:
      try {
        OffsetFromUTC(c.Id, c.Zone);
        FAIL() << "no EIdFailedToRetreiveTimeZoneInfo";
      } catch (const EIdFailedToRetreiveTimeZoneInfo& error) {
        EXPECT_EQ(error.Message(), "Failed attempting to retrieve time zone information.");
      }
      break;
  }
}

using Id = TTimeZoneId;
constexpr auto Offset = Outcome::Offset;

INSTANTIATE_TEST_SUITE_P(
    Branches, OffsetFromUTCTest,
    testing::Values(
        ZoneCase{Id::Unknown, {0, 0, 0, 0, 0}, Offset, 0},
        // Eight hours east of UTC has bias -480.
        ZoneCase{Id::Unknown, {-480, 0, 0, 0, 0}, Offset, 480},
        ZoneCase{Id::Unknown, {300, 60, -60, 11, 3}, Offset, -300},
        ZoneCase{Id::Standard, {300, 60, -60, 0, 3}, Offset, -300},
        ZoneCase{Id::Standard, {300, 60, -60, 11, 3}, Offset, -360},
        // Daylight time with no transition month uses Bias alone.
        ZoneCase{Id::Daylight, {300, 60, -60, 11, 0}, Offset, -300},
        ZoneCase{Id::Daylight, {300, 60, -60, 11, 3}, Offset, -240},
        ZoneCase{Id::Unknown, {1439, 0, 0, 0, 0}, Offset, -1439},
        ZoneCase{Id::Unknown, {-1439, 0, 0, 0, 0}, Offset, 1439},
        ZoneCase{Id::Unknown, {1440, 0, 0, 0, 0}, Outcome::ConvertError, 0},
        ZoneCase{Id::Unknown, {-1440, 0, 0, 0, 0}, Outcome::ConvertError, 0},
        ZoneCase{Id::Standard, {1400, 40, 0, 10, 0}, Outcome::ConvertError, 0},
        ZoneCase{Id::Unknown, {INT32_MIN, 0, 0, 0, 0}, Outcome::ConvertError, 0},
        ZoneCase{Id::Invalid, {0, 0, 0, 0, 0}, Outcome::NoZoneInfo, 0},
        ZoneCase{static_cast<Id>(3), {0, 0, 0, 0, 0}, Outcome::NoZoneInfo, 0}));

struct SystemZoneCase {
  const char* Tz;
  Id ExpectedId;
  int OffsetMinutes;
};

class SystemZoneTest : public testing::TestWithParam<SystemZoneCase> {};

TEST_P(SystemZoneTest, ReadsTheOffsetInForceFromTheSystem) {
  const SystemZoneCase& c = GetParam();
  const ScopedTimeZone zone(c.Tz);
  TTimeZoneInformation info;
  EXPECT_EQ(SysGetTimeZoneInformation(SysReadClock(), info), c.ExpectedId);
  EXPECT_EQ(OffsetFromUTC(), c.OffsetMinutes / 1440.0);
  EXPECT_EQ(TimeZoneBias(), -c.OffsetMinutes / 1440.0);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, SystemZoneTest,
    testing::Values(SystemZoneCase{"UTC0", Id::Standard, 0}, SystemZoneCase{"XXX-8", Id::Standard, 480},
                    SystemZoneCase{"XXX+5:30", Id::Standard, -330},
                    // Daylight saving the whole year round: five hours west, one hour ahead.
                    SystemZoneCase{"AAA5BBB,J1/0,J365/25", Id::Daylight, -240}));

struct InstantZoneCase {
  const char* Tz;
  TUtcTime Now;
  int OffsetMinutes;
};

class ZoneAtTheClocksNowTest : public testing::TestWithParam<InstantZoneCase> {};

// "Now" for the zone is the local clock's, so a test clock placed on either side of
// a change reads that side's offset.
TEST_P(ZoneAtTheClocksNowTest, ReadsTheOffsetInForceAtThatInstant) {
  const InstantZoneCase& c = GetParam();
  const ScopedTimeZone zone(c.Tz);
  const FakeClock clock({c.Now});
  EXPECT_EQ(OffsetFromUTC(), c.OffsetMinutes / 1440.0);
}

INSTANTIATE_TEST_SUITE_P(
    Instants, ZoneAtTheClocksNowTest,
    testing::Values(InstantZoneCase{"Europe/Berlin", UtcAt(2026, 1, 15, 12, 0, 0, 0), 60},
                    InstantZoneCase{"Europe/Berlin", UtcAt(2026, 7, 15, 12, 0, 0, 0), 120},
                    InstantZoneCase{"Europe/Berlin", UtcAt(2026, 10, 25, 0, 59, 59, 999), 120},
                    InstantZoneCase{"Europe/Berlin", UtcAt(2026, 10, 25, 1, 0, 0, 0), 60},
                    InstantZoneCase{"Australia/Lord_Howe", UtcAt(2026, 4, 4, 14, 59, 59, 999), 660},
                    InstantZoneCase{"Australia/Lord_Howe", UtcAt(2026, 4, 4, 15, 0, 0, 0), 630}));

TEST(SystemZoneTest, AZoneADayOrMoreFromUtcCannotBeEncoded) {
  const ScopedTimeZone zone("XXX+24:30");
  EXPECT_THROW(OffsetFromUTC(), EConvertError);
}

}  // namespace
