#pragma once
// Who else keeps this computer's clock, from what the system tells (IdClockKeepers.h),
// and what follows for a time set here. Nothing is stopped or changed.

#include <string>
#include <vector>

#include "sntp/os/IdClockKeepers.h"

// The other keepers, named: "systemd-timesyncd", "chronyd", "ntpd" (ntpd and ntpsec's
// both), "ntpd-rs"; "the time service systemd-timedated runs" where timedated says one
// is on and no program of theirs runs; "the Windows Time service" when it runs with a
// time source; "Secure Time Seeding" when it is on.
std::vector<std::string> OtherClockKeepers(const TClockKeeperFacts& facts);

// "chronyd also keeps this clock: a time set here may be undone by it"; for two or more
// "chronyd and ntpd also keep ...: ... by them". Empty where there is none.
std::string ClockKeepersWords(const std::vector<std::string>& keepers);
