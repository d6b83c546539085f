#include "sntp/IdDateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "sntp/IdExtendedPrecision.h"

namespace {

using namespace std::chrono;

constexpr sys_days DateTimeEpoch = sys_days(year(1899) / December / 30);
constexpr std::int64_t UnixEpochMs = (sys_days(year(1970) / January / 1) - DateTimeEpoch).count() * MSecsPerDay;

}  // namespace

TDateTime SystemTimeToDateTime(const TSystemTime& time) {
  const year_month_day date{year(time.wYear), month(time.wMonth), day(time.wDay)};
  const auto days = (sys_days(date) - DateTimeEpoch).count();
  const std::int64_t msOfDay = ((time.wHour * 60LL + time.wMinute) * 60 + time.wSecond) * 1000 + time.wMilliseconds;
  const double timeOfDay = static_cast<double>(msOfDay) / static_cast<double>(MSecsPerDay);
  return static_cast<double>(days) + timeOfDay;
}

std::int64_t DateTimeToMilliseconds(TDateTime value) {
  const TExtendedPrecision precision;
  Fence(value);
  // The default rounding mode is to nearest with ties to even.
  std::int64_t milliseconds = std::llrint(static_cast<long double>(value) * MSecsPerDay);
  Fence(milliseconds);
  return milliseconds;
}

TSystemTime DateTimeToSystemTime(TDateTime value) {
  const std::int64_t ms = DateTimeToMilliseconds(value);
  std::int64_t days = ms / MSecsPerDay;
  std::int64_t msOfDay = ms % MSecsPerDay;
  if (msOfDay < 0) {
    --days;
    msOfDay += MSecsPerDay;
  }
  const sys_days date = DateTimeEpoch + std::chrono::days(days);
  const year_month_day ymd(date);
  TSystemTime time;
  time.wYear = static_cast<std::uint16_t>(static_cast<int>(ymd.year()));
  time.wMonth = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month()));
  time.wDay = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.day()));
  time.wDayOfWeek = static_cast<std::uint16_t>(weekday(date).c_encoding());
  time.wHour = static_cast<std::uint16_t>(msOfDay / 3600000);
  time.wMinute = static_cast<std::uint16_t>(msOfDay / 60000 % 60);
  time.wSecond = static_cast<std::uint16_t>(msOfDay / 1000 % 60);
  time.wMilliseconds = static_cast<std::uint16_t>(msOfDay % 1000);
  return time;
}

TUtcTime LocalToUtc(TDateTime local, TDateTime bias) {
  // A bias is whole minutes, so its milliseconds are exact.
  const std::int64_t utcMs = DateTimeToMilliseconds(local) + DateTimeToMilliseconds(bias);
  return TUtcTime(milliseconds(utcMs - UnixEpochMs));
}

std::string UtcDateText(std::chrono::sys_seconds instant) {
  const year_month_day day(floor<days>(instant));
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return text;
}
