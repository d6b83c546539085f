#pragma once
// The operating system's clock and time zone, one implementation file per platform.
// Each call asks the system afresh, but for the zone's file (Linux), which is looked at
// again when SysFollowZone says so.

#include <chrono>
#include <optional>
#include <string>

#include "sntp/IdDateTime.h"
#include "sntp/IdTimeZone.h"

// The system clock now, cut to whole milliseconds.
TUtcTime SysReadClock();

// Looks again at the zone in force: what names it and its file. A change is read by
// the conversions that follow. Each sync asks this once, so that a change of zone is
// seen at the next sync; a conversion itself sees a change of TZ alone.
void SysFollowZone();

// Fills the zone record in force at the instant `at` and says which bias applies
// (TTimeZoneId::Invalid when the system can't tell).
TTimeZoneId SysGetTimeZoneInformation(TUtcTime at, TTimeZoneInformation& zone);

// The local wall-clock time at the instant `at`.
TSystemTime SysLocalTime(TUtcTime at);

// What setting the clock came to.
struct TClockSetting {
  bool Set = false;
  // Once the clock is set: whether the hardware clock, which the next start reads,
  // gets the new time ("hardware clock follows"), or why not.
  std::string HardwareClock;
};

// Sets the system clock to an instant, holding the right to set the clock for these
// calls alone, and sees that the hardware clock follows. Not set when the right can't
// be raised or the system refuses. `errorBound` is how far the instant may be from
// the true time, where that is known. With `readAt`, the system clock's reading the
// instant was worked out from, the clock is stepped by the difference where the system
// can (Linux), so time lost to a preemption before the call still counts; without it,
// or where the system can't, the clock is set to the instant.
TClockSetting SysSetClock(TUtcTime time, std::optional<std::chrono::microseconds> errorBound,
                          std::optional<std::chrono::system_clock::time_point> readAt = std::nullopt);
