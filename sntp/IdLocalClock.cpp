#include "sntp/IdLocalClock.h"

#include "sntp/IdException.h"
#include "sntp/IdSysTime.h"
#include "sntp/IdTimeZone.h"

namespace {

class TSystemClock final : public TLocalClock {
public:
  TUtcTime Read() override { return SysReadClock(); }
  bool Write(TUtcTime time) override { return SysSetClock(time); }
  std::chrono::nanoseconds Since(std::chrono::system_clock::time_point instant) override {
    return std::chrono::system_clock::now() - instant;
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

bool IndySetLocalTime(TDateTime value, TDateTime bias) { return LocalClock().Write(LocalToUtc(value, bias)); }

bool IndySetLocalTime(TDateTime value) {
  TDateTime bias = 0;
  try {
    bias = TimeZoneBias();
  } catch (const Exception&) {
    return false;
  }
  return IndySetLocalTime(value, bias);
}
