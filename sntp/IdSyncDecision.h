#pragma once
// What the sync command decides, apart from any window: whether a request may go out,
// whether the clock needs setting, the setting itself, and its outcome.

#include <string>

#include "sntp/IdKissOfDeath.h"
#include "sntp/IdSNTP.h"
#include "sntp/IdStepRule.h"

enum class TSyncOutcome {
  Set,        // the clock differed and SyncTime set it
  NotSet,     // the clock differed and SyncTime gave false, or the server sent a Kiss-o'-Death
  Failed,     // the clock differed and SyncTime raised an exception, consumed here
  NotNeeded,  // the server's and the local time agree to the millisecond
  Withheld,   // an automatic sync sent nothing: a Kiss-o'-Death, or a failed key exchange, still holds
};

enum class TSyncTrigger { User, Automatic };

struct TSyncReport {
  TSyncOutcome Outcome;
  std::string Reason;  // in words, for the record of the sync
};

// Why the last exchange of `client` gave no time, in words ("no reply within the
// time-out", "reply not usable: Kiss-o'-Death RATE", an NTS NAK); empty when it gave one.
std::string NoTimeReason(const TIdSNTP& client);

// Why a time that may be set was not: the account may not set the clock.
inline constexpr char NotAllowedReason[] =
    "not allowed to set the clock (only root and members of the group quorvel may)";

// Takes the local time, then the server's time from a first exchange; when the two
// differ by a millisecond or more (a first exchange without a usable time always
// does), makes a second exchange, as SyncTime does, and sets the clock by it within
// the step rule (IdStepRule.h): a change that needs a person's word is made after a
// click only when `ask` says yes, never at a tick. The first exchange's exceptions
// reach the caller. The gate learns every reply; an automatic sync it holds back sends
// nothing, and after a Kiss-o'-Death RATE, DENY or RSTR no second request follows the
// first.
TSyncReport SyncWhenDifferent(TIdSNTP& client, TKissOfDeathGate& gate, TSyncTrigger trigger, const TStepAsker& ask);

// "clock set, hardware clock follows"; "clock set at the user's word, ..." after a Yes.
std::string ClockSetReason(const TClockSetting& setting, TStepVerdict step);
