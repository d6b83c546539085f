#include "sntp/os/IdSysTime.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace {

// Where the zone in force comes from: TZ's file (a name under TZDIR, or a whole path),
// or /etc/localtime without TZ. Empty for a TZ that is a rule of its own ("EST5EDT").
std::string ZoneFile(const char* tz) {
  if (tz == nullptr || *tz == '\0') return "/etc/localtime";
  if (*tz == ':') ++tz;
  if (*tz == '/') return tz;
  const char* dir = std::getenv("TZDIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo") + "/" + tz;
}

// What names the zone in force, and its file, as last read. glibc's tzset holds a lock
// of the whole process while it looks at the zone's file, and looking at it (a stat)
// at every conversion cost each exchange four system calls: the file is looked at when
// a sync asks (SysFollowZone), TZ, which costs no call, at every conversion; the zone
// is read again only when either changed.
struct TZoneReading {
  std::string Tz;
  bool TzSet = false;
  bool FileFound = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  timespec Modified{};
  off_t Size = 0;
  bool SameFile(const TZoneReading& other) const {
    return FileFound == other.FileFound && Device == other.Device && Inode == other.Inode &&
           Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec && Size == other.Size;
  }
};

std::mutex zoneLock;
std::optional<TZoneReading> zoneRead;

// Reads the zone again where what names it has changed, or (`lookAtFile`) its file.
void FollowZone(bool lookAtFile) {
  const char* tz = std::getenv("TZ");
  TZoneReading now;
  now.TzSet = tz != nullptr;
  now.Tz = tz != nullptr ? tz : "";
  const std::lock_guard guard(zoneLock);
  const bool sameName = zoneRead && zoneRead->TzSet == now.TzSet && zoneRead->Tz == now.Tz;
  if (sameName && !lookAtFile) return;
  struct stat file {};
  if (stat(ZoneFile(tz).c_str(), &file) == 0) {
    now.FileFound = true;
    now.Device = file.st_dev;
    now.Inode = file.st_ino;
    now.Modified = file.st_mtim;
    now.Size = file.st_size;
  }
  if (sameName && zoneRead->SameFile(now)) return;
  tzset();
  zoneRead = now;
}

// The whole seconds of an instant, rounded down.
std::time_t Seconds(TUtcTime at) { return std::chrono::floor<std::chrono::seconds>(at).time_since_epoch().count(); }

}  // namespace

TUtcTime SysReadClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return TUtcTime(std::chrono::seconds(now.tv_sec) + std::chrono::milliseconds(now.tv_nsec / 1000000));
}

std::chrono::nanoseconds SysElapsed() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void SysFollowZone() { FollowZone(true); }

TTimeZoneId SysGetTimeZoneInformation(TUtcTime at, TTimeZoneInformation& zone) {
  FollowZone(false);
  const std::time_t seconds = Seconds(at);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return TTimeZoneId::Invalid;
  // glibc gives the whole offset in force, daylight saving included, so it all goes
  // into Bias and the transition months stay 0.
  zone = TTimeZoneInformation{};
  zone.Bias = static_cast<std::int32_t>(-local.tm_gmtoff / 60);
  return local.tm_isdst > 0 ? TTimeZoneId::Daylight : TTimeZoneId::Standard;
}

TSystemTime SysLocalTime(TUtcTime at) {
  FollowZone(false);
  const std::time_t seconds = Seconds(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  TSystemTime time;
  time.wYear = static_cast<std::uint16_t>(local.tm_year + 1900);
  time.wMonth = static_cast<std::uint16_t>(local.tm_mon + 1);
  time.wDayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
  time.wDay = static_cast<std::uint16_t>(local.tm_mday);
  time.wHour = static_cast<std::uint16_t>(local.tm_hour);
  time.wMinute = static_cast<std::uint16_t>(local.tm_min);
  // The broken-down form has no 60th second; a leap second reads as second 59.
  time.wSecond = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  time.wMilliseconds = static_cast<std::uint16_t>((at - std::chrono::floor<std::chrono::seconds>(at)).count());
  return time;
}
