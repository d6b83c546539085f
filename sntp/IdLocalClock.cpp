#include "sntp/IdLocalClock.h"

#include "sntp/IdException.h"
#include "sntp/IdTimeZone.h"
#include "sntp/os/IdClockSetter.h"
#include "sntp/os/IdSysTime.h"

namespace {

class TSystemClock final : public TLocalClock {
public:
  TUtcTime Read() override { return SysReadClock(); }
  // The clock is stepped by the difference from the reading the time was worked out
  // from, so time lost before the step (a preemption, the way to the setter) counts.
  TClockSetting Write(TUtcTime time, std::optional<std::chrono::microseconds> errorBound,
                      std::optional<std::chrono::system_clock::time_point> readAt) override {
    const std::chrono::nanoseconds step = time - readAt.value_or(std::chrono::system_clock::now());
    TClockSetting setting = IdStepClock(step, errorBound);
    if (setting.Set) setting.Step = step;
    return setting;
  }
  TElapsed Since(std::chrono::system_clock::time_point instant) override {
    const auto now = std::chrono::system_clock::now();
    return {now - instant, now};
  }
};

TSystemClock systemClock;
TLocalClock* currentClock = &systemClock;

// UTC minus local time at an instant, in days, by the system's zone record for it.
TDateTime BiasAt(TUtcTime at) {
  TTimeZoneInformation zone;
  const TTimeZoneId id = SysGetTimeZoneInformation(at, zone);
  return -OffsetFromUTC(id, zone);
}

}  // namespace

TLocalClock& LocalClock() { return *currentClock; }

void SetLocalClock(TLocalClock* clock) { currentClock = clock != nullptr ? clock : &systemClock; }

TDateTime Now() { return SystemTimeToDateTime(SysLocalTime(LocalClock().Read())); }

TDateTime OffsetFromUTC() { return -BiasAt(LocalClock().Read()); }

TDateTime TimeZoneBias() { return BiasAt(LocalClock().Read()); }

TLocalReading ReadLocalTime() {
  // A single reading feeds both fields. Calling Now and TimeZoneBias in turn would take two, and
  // the bias could change between them.
  const TUtcTime now = LocalClock().Read();
  return {SystemTimeToDateTime(SysLocalTime(now)), BiasAt(now)};
}

TClockSetting IndySetLocalTime(TDateTime value, TDateTime bias, std::chrono::microseconds errorBound,
                               std::optional<std::chrono::system_clock::time_point> readAt) {
  return LocalClock().Write(LocalToUtc(value, bias), errorBound, readAt);
}

bool IndySetLocalTime(TDateTime value) {
  TDateTime bias = 0;
  // The bias is fetched before the clock is written, so a zone failure returns false with the
  // clock untouched.
  try {
    bias = TimeZoneBias();
  } catch (const Exception&) {
    return false;
  }
  return LocalClock().Write(LocalToUtc(value, bias), std::nullopt, std::nullopt).Set;
}
