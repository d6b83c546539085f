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

// Enables SeSystemtimePrivilege in the process token for its lifetime and puts the
// previous state back when it goes. Only a failed call counts: a token without the
// privilege goes on, and the clock call is then refused.
class TSysTimePrivilege {
public:
  TSysTimePrivilege() {
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &FToken)) {
      FToken = nullptr;
      return;
    }
    TOKEN_PRIVILEGES wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, L"SeSystemtimePrivilege", &wanted.Privileges[0].Luid)) return;
    DWORD length = sizeof FPrevious;
    FAdjusted = AdjustTokenPrivileges(FToken, FALSE, &wanted, sizeof FPrevious, &FPrevious, &length) != 0;
  }
  ~TSysTimePrivilege() {
    if (FAdjusted) AdjustTokenPrivileges(FToken, FALSE, &FPrevious, 0, nullptr, nullptr);
    if (FToken != nullptr) CloseHandle(FToken);
  }
  TSysTimePrivilege(const TSysTimePrivilege&) = delete;
  TSysTimePrivilege& operator=(const TSysTimePrivilege&) = delete;

  bool Usable() const { return FAdjusted; }

private:
  HANDLE FToken = nullptr;
  TOKEN_PRIVILEGES FPrevious{};
  bool FAdjusted = false;
};

}  // namespace

TUtcTime SysReadClock() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return TUtcTime(std::chrono::milliseconds((FileTimeValue(now) - UnixEpochInFileTime) / FileTimePerMillisecond));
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

// SetSystemTime writes the hardware clock as well, so the time outlives a restart
// whatever its error.
TClockSetting SysSetClock(TUtcTime time, std::optional<std::chrono::microseconds>,
                          std::optional<std::chrono::system_clock::time_point>) {
  const SYSTEMTIME value = ToSystemTime(time);
  const TSysTimePrivilege privilege;
  if (!privilege.Usable() || SetSystemTime(&value) == 0) return {};
  return {true, "hardware clock follows"};
}
