#include "sntp/IdLocalClock.h"

#include "sntp/IdException.h"
#include "sntp/os/IdSysTime.h"
#include "sntp/IdTimeZone.h"

namespace {

class TSystemClock final : public TLocalClock {
public:
  TUtcTime Read() override { return SysReadClock(); }
  TClockSetting Write(TUtcTime time, std::optional<std::chrono::microseconds> errorBound,
                      std::optional<std::chrono::system_clock::time_point> readAt) override {
    return SysSetClock(time, errorBound, readAt);
  }
  TElapsed Since(std::chrono::system_clock::time_point instant) override {
    const auto now = std::chrono::system_clock::now();
    return {now - instant, now};
  }
};

TSystemClock systemClock;
TLocalClock* currentClock = &systemClock;

}  // namespace

TLocalClock& LocalClock() { return *currentClock; }

void SetLocalClock(TLocalClock* clock) { currentClock = clock != nullptr ? clock : &systemClock; }

TDateTime Now() { return SystemTimeToDateTime(SysLocalTime(LocalClock().Read())); }

TDateTime OffsetFromUTC() { return -TimeZoneBias(LocalClock().Read()); }

TDateTime TimeZoneBias() { return TimeZoneBias(LocalClock().Read()); }

TLocalReading ReadLocalTime() {
  const TUtcTime now = LocalClock().Read();
  return {SystemTimeToDateTime(SysLocalTime(now)), TimeZoneBias(now)};
}

TClockSetting IndySetLocalTime(TDateTime value, TDateTime bias, std::chrono::microseconds errorBound,
                               std::optional<std::chrono::system_clock::time_point> readAt) {
  return LocalClock().Write(LocalToUtc(value, bias), errorBound, readAt);
}

bool IndySetLocalTime(TDateTime value) {
  TDateTime bias = 0;
  try {
    bias = TimeZoneBias();
  } catch (const Exception&) {
    return false;
  }
  return LocalClock().Write(LocalToUtc(value, bias), std::nullopt, std::nullopt).Set;
}
