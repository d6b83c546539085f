#include "sntp/IdLocalClock.h"

#include "sntp/IdSysTime.h"

namespace {

class TSystemClock final : public TLocalClock {
public:
  TSystemTime Read() override { return SysGetLocalTime(); }
  bool Write(const TSystemTime& time) override { return SysSetLocalTime(time); }
};

TSystemClock systemClock;
TLocalClock* currentClock = &systemClock;

}  // namespace

TLocalClock& LocalClock() { return *currentClock; }

void SetLocalClock(TLocalClock* clock) { currentClock = clock != nullptr ? clock : &systemClock; }

TDateTime Now() { return SystemTimeToDateTime(LocalClock().Read()); }

bool IndySetLocalTime(TDateTime value) { return LocalClock().Write(DateTimeToSystemTime(value)); }
