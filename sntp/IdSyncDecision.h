#pragma once
// The words of a sync's outcome, apart from any window: what a sync ended with, what
// started it, and why an exchange gave no time or a time was not set.

#include <optional>
#include <string>

#include "sntp/IdSNTP.h"
#include "sntp/IdStepRule.h"

enum class TSyncOutcome {
  Set,        // the clock differed and was set
  NotSet,     // the clock differed and no time was set: none came, the step rule or the system refused it
  Failed,     // an exchange raised, or a list found no majority
  NotNeeded,  // the clock and the time agree to the millisecond
  Withheld,   // an automatic sync sent nothing: a Kiss-o'-Death, or a failed key exchange, still holds
};

// Why the last exchange of `client` gave no time, in words ("no reply within the
// time-out", "reply not usable: Kiss-o'-Death RATE", an NTS NAK); empty when it gave one.
std::string NoTimeReason(const TIdSNTP& client);

// Why `client` gets no second request in this sync after its last exchange: a NAK, or a
// Kiss-o'-Death RATE, DENY or RSTR. Nothing when it may be asked again.
std::optional<std::string> NotAskedAgainReason(const TIdSNTP& client);

// "clock set, hardware clock follows"; "clock set at the user's word, ..." after a Yes.
std::string ClockSetReason(const TClockSetting& setting, TStepVerdict step);
