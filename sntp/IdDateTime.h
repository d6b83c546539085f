#pragma once
// Local date-time values: days since 1899-12-30 00:00 local time, the fraction being
// the time of day. Durations (zone bias, clock offset, round-trip delay) use the
// same unit. The broken-down form mirrors what operating systems read and set.

#include <chrono>
#include <cstdint>
#include <string>

using TDateTime = double;

// An instant of UTC to the millisecond: what the system clock is read and set in.
using TUtcTime = std::chrono::sys_time<std::chrono::milliseconds>;

inline constexpr std::int64_t SecsPerDay = 86400;
inline constexpr std::int64_t MSecsPerDay = SecsPerDay * 1000;

// The times this program takes from a server and sets the clock to: from the Unix
// epoch, before which no system clock here goes, to 2200, well inside every reckoning
// it uses (64-bit nanoseconds since 1970 end in 2262).
inline constexpr std::chrono::sys_days EarliestSettableTime{std::chrono::year(1970) / 1 / 1};
inline constexpr std::chrono::sys_days LatestSettableTime{std::chrono::year(2200) / 1 / 1};

// "2028-01-19": the day of an instant of UTC.
std::string UtcDateText(std::chrono::sys_seconds instant);

// Offsets and delays are kept as date-time days and told in seconds: the one
// conversion between them, and a span of days as a chrono duration.
constexpr double DaysToSeconds(TDateTime days) { return days * SecsPerDay; }
constexpr TDateTime SecondsToDays(double seconds) { return seconds / SecsPerDay; }
using TDays = std::chrono::duration<double, std::ratio<SecsPerDay>>;

struct TSystemTime {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;      // 1-12
  std::uint16_t wDayOfWeek = 0;  // 0 = Sunday
  std::uint16_t wDay = 0;        // 1-31
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
  bool operator==(const TSystemTime&) const = default;
};

// The date's whole days plus the time of day, each rounded to the nearest double.
TDateTime SystemTimeToDateTime(const TSystemTime& time);

// Whole milliseconds since 1899-12-30 00:00, rounded to nearest, an exact half to even.
std::int64_t DateTimeToMilliseconds(TDateTime value);

// The value rounded to the millisecond (as DateTimeToMilliseconds) and broken down;
// less than half a millisecond before midnight is 00:00:00.000 of the next day.
TSystemTime DateTimeToSystemTime(TDateTime value);

// The instant of a local date-time value read with a zone bias (UTC = local + bias),
// the value rounded to the millisecond as DateTimeToMilliseconds does.
TUtcTime LocalToUtc(TDateTime local, TDateTime bias);
