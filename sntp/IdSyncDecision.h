#pragma once
// The words of a sync's outcome, apart from any window: what a sync ended with, and
// how a time that was set was set. (Why a server gave no time is its kind's to say:
// IdTimeSource.h.)

#include <optional>
#include <string>

#include "sntp/IdStepRule.h"
#include "sntp/os/IdClockSetter.h"

enum class TSyncOutcome {
  Set,        // the clock differed and was set
  NotSet,     // the clock differed and no time was set: none came, the step rule or the system refused it
  Failed,     // an exchange raised, or a list found no majority
  NotNeeded,  // the clock and the time agree to the millisecond
  Withheld,   // an automatic sync sent nothing: a Kiss-o'-Death, or a failed key exchange, still holds
};

// "clock set, hardware clock follows"; "clock set at the user's word, ..." after a Yes.
std::string ClockSetReason(const TClockSetting& setting, TStepVerdict step);
