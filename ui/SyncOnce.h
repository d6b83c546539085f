#pragma once
// One sync without a window, for schedulers and scripts (`quorvel --sync`): the same
// road as the window's Sync button, with its lists, NTS, Kiss-o'-Death and step rule,
// and nobody to ask, so a change that needs a person's word is made only when the
// command line allowed it beforehand.

#include <optional>
#include <string>

#include "ui/KeptSettings.h"
#include "ui/SystemLog.h"

inline constexpr int SyncedStatus = 0;     // the clock was set, or was in step already
inline constexpr int NotSyncedStatus = 1;  // no time came, or it was not set

struct TSyncOnce {
  int Status = NotSyncedStatus;
  TLogLevel Level = TLogLevel::Warning;
  std::string Line;  // the sync's record line
  // What the window's error box would say beyond the line (a list's failure, with who
  // said what and the advice), after who else keeps this clock; empty when there is
  // nothing more.
  std::string Box;
};

// Syncs once from `servers` (one server or a list, as the window's field takes them;
// nothing: those the window keeps in `settings`) at NTP's port. `allowBigStep`: a
// change that needs a person's word is made.
TSyncOnce SyncOnce(const std::optional<std::string>& servers, bool allowBigStep, TSettingsStore& settings);
