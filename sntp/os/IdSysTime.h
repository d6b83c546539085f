#pragma once
// The operating system's clock and time zone, one implementation file per platform.
// Each call asks the system afresh, but for the zone's file (Linux), which is looked at
// again when SysFollowZone says so.

#include <chrono>

#include "sntp/IdDateTime.h"
#include "sntp/IdTimeZone.h"

// The system clock now, cut to whole milliseconds.
TUtcTime SysReadClock();

// The time since the computer started, its sleep counted: what no setting of the clock
// moves, so that a step of the clock shows against it.
std::chrono::nanoseconds SysElapsed();

// Looks again at the zone in force: what names it and its file. A change is read by
// the conversions that follow. Each sync asks this once, so that a change of zone is
// seen at the next sync; a conversion itself sees a change of TZ alone.
void SysFollowZone();

// Fills the zone record in force at the instant `at` and says which bias applies
// (TTimeZoneId::Invalid when the system can't tell).
TTimeZoneId SysGetTimeZoneInformation(TUtcTime at, TTimeZoneInformation& zone);

// The local wall-clock time at the instant `at`.
TSystemTime SysLocalTime(TUtcTime at);
