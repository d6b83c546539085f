#include "sntp/IdNTPTimestamp.h"

#include <cmath>
#include <limits>

#include "sntp/IdExtendedPrecision.h"

namespace {

// The arithmetic below is defined on a significand of at least 64 bits, each result
// rounded to double where it is assigned.
static_assert(std::numeric_limits<long double>::digits >= 64, "long double must carry 64 bits");

// Seconds from 1900-01-01 00:00:00 UTC to the start of era 1, 2036-02-07 06:28:16 UTC.
constexpr long double NTPEra1Start = 4294967296.0L;
// The date-time value of 1900-01-01 00:00.
constexpr long double NTPEpochDay = 2;

// Truncation toward zero into a signed 64-bit integer. A value out of range gives
// INT64_MIN, as the x86 conversion does, rather than undefined behaviour.
std::int64_t Trunc(long double value) {
  constexpr long double limit = 9223372036854775808.0L;
  if (!(value > -limit && value < limit)) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace

void DateTimeToNTP(TDateTime value, TDateTime bias, std::uint32_t& second, std::uint32_t& fraction) {
  const TExtendedPrecision precision;
  Fence(value);
  Fence(bias);
  const double seconds = (static_cast<long double>(value) + bias - NTPEpochDay) * SecsPerDay;
  // The low 32 bits of the count are the seconds of its era.
  second = static_cast<std::uint32_t>(Trunc(seconds));
  const double scaled = (seconds - std::trunc(seconds)) * NTPMaxInt;
  fraction = static_cast<std::uint32_t>(Trunc(scaled));
  Fence(second);
  Fence(fraction);
}

TDateTime NTPToDateTime(std::uint32_t second, std::uint32_t fraction, TDateTime bias) {
  const TExtendedPrecision precision;
  Fence(second);
  Fence(fraction);
  Fence(bias);
  // RFC 4330 era rule: the top bit set means 1968-2036 (era 0), clear means 2036-2104.
  const double seconds = (second & 0x80000000u) != 0 ? second : NTPEra1Start + second;
  const std::int64_t milliseconds = Trunc(fraction / NTPMaxInt * 1000);
  const double part = milliseconds / 1000.0L;
  double result = (static_cast<long double>(seconds) + part) / SecsPerDay - bias + NTPEpochDay;
  Fence(result);
  return result;
}
