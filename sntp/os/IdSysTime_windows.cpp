#include "sntp/os/IdSysTime.h"

#include <windows.h>

namespace {

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01, both UTC.
constexpr long long UnixEpochInFileTime = 116444736000000000LL;
constexpr long long FileTimePerMillisecond = 10000;

long long FileTimeValue(const FILETIME& time) {
  return static_cast<long long>(ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart);
}

SYSTEMTIME ToSystemTime(TUtcTime time) {
  ULARGE_INTEGER value;
  value.QuadPart =
      static_cast<ULONGLONG>(time.time_since_epoch().count() * FileTimePerMillisecond + UnixEpochInFileTime);
  const FILETIME fileTime{value.LowPart, value.HighPart};
  SYSTEMTIME system{};
  FileTimeToSystemTime(&fileTime, &system);
  return system;
}

long long MillisecondsOf(const SYSTEMTIME& time) {
  FILETIME fileTime{};
  SystemTimeToFileTime(&time, &fileTime);
  return FileTimeValue(fileTime) / FileTimePerMillisecond;
}

}  // namespace

TUtcTime SysReadClock() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return TUtcTime(std::chrono::milliseconds((FileTimeValue(now) - UnixEpochInFileTime) / FileTimePerMillisecond));
}

// The interrupt time counts sleep and is never set. Its precise reading came with
// Windows 10; before it, the tick count, to a tick.
std::chrono::nanoseconds SysElapsed() {
  using TQueryInterruptTime = VOID(WINAPI*)(PULONGLONG);
  static const auto precise = reinterpret_cast<TQueryInterruptTime>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "QueryInterruptTimePrecise")));
  if (precise == nullptr) return std::chrono::milliseconds(GetTickCount64());
  ULONGLONG hundreds = 0;
  precise(&hundreds);
  return std::chrono::nanoseconds(static_cast<long long>(hundreds) * 100);
}

// GetTimeZoneInformation reads the zone afresh at every call, at no cost worth saving.
void SysFollowZone() {}

TTimeZoneId SysGetTimeZoneInformation(TUtcTime at, TTimeZoneInformation& zone) {
  TIME_ZONE_INFORMATION info{};
  const DWORD id = GetTimeZoneInformation(&info);
  if (id == TIME_ZONE_ID_INVALID) return TTimeZoneId::Invalid;
  zone = TTimeZoneInformation{};
  zone.Bias = info.Bias;
  zone.StandardBias = info.StandardBias;
  zone.DaylightBias = info.DaylightBias;
  zone.StandardMonth = info.StandardDate.wMonth;
  zone.DaylightMonth = info.DaylightDate.wMonth;
  if (id == TIME_ZONE_ID_UNKNOWN || info.DaylightDate.wMonth == 0) return static_cast<TTimeZoneId>(id);
  // The record is the zone's as it comes; which of its biases holds at `at` (rather
  // than now) is what the zone's own rules give for that instant.
  const SYSTEMTIME utc = ToSystemTime(at);
  SYSTEMTIME local{};
  if (!SystemTimeToTzSpecificLocalTime(&info, &utc, &local)) return static_cast<TTimeZoneId>(id);
  const long long localMinusUtc = (MillisecondsOf(local) - MillisecondsOf(utc)) / 60000;
  return localMinusUtc == -(info.Bias + info.DaylightBias) ? TTimeZoneId::Daylight : TTimeZoneId::Standard;
}

TSystemTime SysLocalTime(TUtcTime at) {
  const SYSTEMTIME utc = ToSystemTime(at);
  SYSTEMTIME local{};
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  TSystemTime time;
  time.wYear = local.wYear;
  time.wMonth = local.wMonth;
  time.wDayOfWeek = local.wDayOfWeek;
  time.wDay = local.wDay;
  time.wHour = local.wHour;
  time.wMinute = local.wMinute;
  time.wSecond = local.wSecond;
  time.wMilliseconds = local.wMilliseconds;
  return time;
}
