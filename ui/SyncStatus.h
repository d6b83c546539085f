#pragma once
// How the window shows the outcome of a sync: the status line, the level of the
// record's line, and how many pauses (1 ms, then the window's waiting messages) follow
// the status, the run's last pause included.

#include <cstddef>
#include <iterator>

#include "sntp/IdSyncDecision.h"
#include "ui/SystemLog.h"

struct TOutcomeShown {
  TSyncOutcome Outcome;
  const char* Status;
  TLogLevel Level;
  int Pauses;
};

inline constexpr TOutcomeShown OutcomesShown[] = {
    {TSyncOutcome::Set, "Sync time successfully!", TLogLevel::Notice, 3},
    {TSyncOutcome::NotSet, "Sync time fail!", TLogLevel::Warning, 3},
    {TSyncOutcome::Failed, "Sync time fail!", TLogLevel::Warning, 2},
    {TSyncOutcome::NotNeeded, "No needs to sync time", TLogLevel::Info, 1},
    {TSyncOutcome::Withheld, "Sync time fail!", TLogLevel::Warning, 3},
};

constexpr bool EveryOutcomeInItsPlace() {
  for (std::size_t i = 0; i < std::size(OutcomesShown); ++i)
    if (static_cast<std::size_t>(OutcomesShown[i].Outcome) != i) return false;
  return std::size(OutcomesShown) == static_cast<std::size_t>(TSyncOutcome::Withheld) + 1;
}
static_assert(EveryOutcomeInItsPlace(), "one row for each outcome, in the order of TSyncOutcome");

// The row of an outcome.
constexpr const TOutcomeShown& Shown(TSyncOutcome outcome) { return OutcomesShown[static_cast<std::size_t>(outcome)]; }
