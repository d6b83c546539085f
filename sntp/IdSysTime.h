#pragma once
// The operating system's clock and time zone, one implementation file per platform.
// Each call asks the system afresh.

#include "sntp/IdDateTime.h"
#include "sntp/IdTimeZone.h"

// The system clock now, cut to whole milliseconds.
TUtcTime SysReadClock();

// Fills the zone record in force at the instant `at` and says which bias applies
// (TTimeZoneId::Invalid when the system can't tell).
TTimeZoneId SysGetTimeZoneInformation(TUtcTime at, TTimeZoneInformation& zone);

// The local wall-clock time at the instant `at`.
TSystemTime SysLocalTime(TUtcTime at);

// Sets the system clock to an instant, holding the right to set the clock for this
// call alone. False when the right can't be raised or the system refuses.
bool SysSetClock(TUtcTime time);
