#pragma once
// The line above the status panel, and its tooltip: the newest of the last sync that
// brought a time, the last try that set nothing, and a step of the clock by another
// program; the tooltip holds each of them, who else keeps this clock, and how it drifts.

#include <optional>
#include <string>

#include "sntp/IdDateTime.h"
#include "sntp/IdException.h"
#include "sntp/IdServerGroup.h"

// "10:42:13"
std::string TimeOfDayText(const TSystemTime& at);

// Why a sync whose first exchange raised set nothing, in a few words: the last line of
// its message ("Host not found").
std::string BriefOfError(const Exception& error);

class TLastSync {
public:
  // A sync that ended with `report` at the local time `at`:
  // "Last sync 10:42:13: clock set +2.004 s; 3 of 4 NTS servers agree", "Last sync
  // 10:42:13: in step (+0.000 s); time.example.com, plain SNTP, not authenticated", or,
  // where it set nothing, "Last try 10:42:13: not set: no server answered".
  void Synced(const TSyncReport& report, const TSystemTime& at);
  // A try that raised, and why in a few words.
  void Tried(const std::string& why, const TSystemTime& at);
  // "the clock was moved by another program at 10:42:13: -3.214 s", until the next
  // sync; the line, for the record too.
  const std::string& Moved(double seconds, const TSystemTime& at);
  // ClockKeepersWords; DriftWords, or nothing.
  void SetKeepers(std::string words) { FKeepers = std::move(words); }
  void SetDrift(std::string words) { FDrift = std::move(words); }

  // The newest of the three; empty before any.
  const std::string& Caption() const { return FCaption; }
  // A line each: the last sync, the last try since it, the move since either, who else
  // keeps the clock, the drift.
  std::string Hint() const;

private:
  std::string FSync, FTry, FMove, FKeepers, FDrift, FCaption;
};
