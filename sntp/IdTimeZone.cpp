#include "sntp/IdTimeZone.h"

#include "sntp/IdException.h"

namespace {

constexpr std::int64_t MinsPerDay = 1440;

}  // namespace

TDateTime OffsetFromUTC(TTimeZoneId id, const TTimeZoneInformation& zone) {
  std::int64_t bias = zone.Bias;
  switch (id) {
    case TTimeZoneId::Unknown: break;
    case TTimeZoneId::Standard:
      if (zone.StandardMonth != 0) bias += zone.StandardBias;
      break;
    case TTimeZoneId::Daylight:
      if (zone.DaylightMonth != 0) bias += zone.DaylightBias;
      break;
    default: throw EIdFailedToRetreiveTimeZoneInfo();
  }
  // The bias is encoded as a time of day, which can't reach 24 hours.
  const std::int64_t minutes = bias < 0 ? -bias : bias;
  if (minutes >= MinsPerDay) throw EConvertError("Invalid argument to time encode");
  const double offset = static_cast<double>(minutes) / MinsPerDay;
  return bias > 0 ? -offset : offset;
}
