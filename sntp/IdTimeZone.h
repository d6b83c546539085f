#pragma once
// The local zone's offset from UTC, from a zone record as the system gives it. The
// system's record is read afresh for every offset (IdLocalClock.h), so a change of zone
// or of daylight saving takes effect at once.

#include <cstdint>

#include "sntp/IdDateTime.h"

// Which of the zone's biases is in force, numbered as Windows numbers it.
enum class TTimeZoneId : std::uint32_t { Unknown = 0, Standard = 1, Daylight = 2, Invalid = 0xFFFFFFFF };

// Biases in minutes with UTC = local + bias. StandardBias and DaylightBias apply only
// while their zone id is in force and their transition month is not 0.
struct TTimeZoneInformation {
  std::int32_t Bias = 0;
  std::int32_t StandardBias = 0;
  std::int32_t DaylightBias = 0;
  std::uint16_t StandardMonth = 0;
  std::uint16_t DaylightMonth = 0;
};

// Local time minus UTC, in days, for a zone record. Raises EIdFailedToRetreiveTimeZoneInfo
// for an id other than Unknown, Standard or Daylight, and EConvertError when the
// effective bias is a whole day or more.
TDateTime OffsetFromUTC(TTimeZoneId id, const TTimeZoneInformation& zone);
