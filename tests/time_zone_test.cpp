/*
 * Checks how a zone state and a zone record, both given by hand, become an offset from UTC. Each
 * row names its outcome: an offset in minutes, compared as a fraction of a day, or one of two
 * exceptions, whose message must match as well.
 */
#include <gtest/gtest.h>

#include <optional>

#include "TestSupport.h"
#include "sntp/IdException.h"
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
      // Caught here rather than by EXPECT_THROW so that the message can be compared; FAIL reports
      // a call that returns.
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

// The second number is added to the first in standard time and the third in daylight time, each
// only if its month, the fourth or fifth, is not zero: -(300 + 60) = -360 and -(300 - 60) = -240.
// Unknown uses the first alone. The day's limit holds for the sum, so 1400 + 40 = 1440 throws
// though neither part reaches it. INT32_MIN has no 32-bit negative, so it must be refused without
// overflowing.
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

}  // namespace
