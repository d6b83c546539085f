#pragma once
// The changes of the clock made without a person's word and without a trusted
// majority (IdStepRule.h), kept for a day: each one is within the step rule, but one
// party on the path to a plain server can make one at every sync, and 999 s at a time
// walk the clock a year in two days. Their sum is what the rule weighs as well. Kept
// with the user's state, so that the end of the program, or a run of `quorvel --sync`
// after another, starts nothing anew.

#include <chrono>
#include <string>
#include <vector>

// One change made unasked: when (by the clock it left), and by how many seconds.
struct TUnaskedChange {
  std::chrono::sys_seconds At;
  double Change = 0;
  bool operator==(const TUnaskedChange&) const = default;
};

// How long a change made unasked counts, before and after: a change also counts while
// the clock that was stepped back since shows a time before it.
inline constexpr std::chrono::hours UnaskedChangesKept{24};

// The sum of the changes that count at `now`.
double UnaskedChangesSum(const std::vector<TUnaskedChange>& changes, std::chrono::sys_seconds now);

class TStepLedger {
public:
  virtual ~TStepLedger() = default;
  // The changes kept; those too old may be among them.
  virtual std::vector<TUnaskedChange> Read() = 0;
  // Keeps one more; those that no longer count may go.
  virtual void Add(const TUnaskedChange& change) = 0;
};

// The ledger in use: the user's file (unasked-changes in UserStateFolder()) unless a
// stand-in is installed. A file that can't be read holds nothing; one that can't be
// written keeps nothing, and the sync goes on.
TStepLedger& StepLedger();

// Installs a stand-in; nullptr puts the user's file back.
void SetStepLedger(TStepLedger* ledger);

// The changes, one a line ("SECONDS-SINCE-1970 CHANGE"), as the file keeps them, and
// read back; a line that isn't one is left out.
std::string UnaskedChangesText(const std::vector<TUnaskedChange>& changes);
std::vector<TUnaskedChange> ReadUnaskedChanges(const std::string& text);
