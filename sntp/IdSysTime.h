#pragma once
// The operating system's time services, one implementation file per platform.
// Each call asks the system afresh.

#include "sntp/IdDateTime.h"
#include "sntp/IdTimeZone.h"

// Fills the zone record for this moment and says which bias is in force
// (TTimeZoneId::Invalid when the system can't tell).
TTimeZoneId SysGetTimeZoneInformation(TTimeZoneInformation& zone);

// The local wall-clock time now, cut to whole milliseconds.
TSystemTime SysGetLocalTime();

// Sets the wall clock to a local time, holding the right to set the clock for this
// call alone. False when the time can't be placed, the right can't be raised, or the
// system refuses.
bool SysSetLocalTime(const TSystemTime& time);
