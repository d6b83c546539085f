#include "ui/SyncOnce.h"

#include "sntp/IdException.h"
#include "sntp/IdServerGroup.h"
#include "ui/ClockKeepers.h"
#include "ui/SyncRecord.h"
#include "ui/SyncStatus.h"
#include "ui/Unit1.h"

TSyncOnce SyncOnce(const std::optional<std::string>& given, bool allowBigStep, TSettingsStore& settings) {
  std::string servers;
  // What of the kept settings couldn't be read is said beyond the line, as the box would,
  // and who else keeps this clock.
  std::string beforeBox = ClockKeepersWords(OtherClockKeepers(SysClockKeeperFacts()));
  if (given) {
    servers = *given;
  } else {
    const TKeptSettings kept = ReadKeptSettings(settings);
    servers = kept.Servers;
    std::string notRead;
    for (const std::string& unreadable : kept.Unreadable)
      notRead += (notRead.empty() ? "settings: " : "; ") + unreadable;
    if (!notRead.empty()) beforeBox += (beforeBox.empty() ? "" : "\n") + notRead;
  }
  const auto beyond = [&](const std::string& box) {
    return beforeBox.empty() ? box : box.empty() ? beforeBox : beforeBox + "\n" + box;
  };
  TIdSNTP like;
  like.SetPort(NTPPort);
  TServerGroup group;
  try {
    // The command line asks as a click does, its answer to the question given beforehand.
    const TSyncReport report = group.Sync(servers, like, TSyncTrigger::CommandLine,
                                          [allowBigStep](const TStepQuestion&) { return allowBigStep; });
    const TLogLevel level = Shown(report.Outcome).Level;
    const bool synced = report.Outcome == TSyncOutcome::Set || report.Outcome == TSyncOutcome::NotNeeded;
    return {synced ? SyncedStatus : NotSyncedStatus, level, SyncRecordEntry(servers, report, level).Line,
            beyond(report.Box)};
  } catch (const Exception& error) {
    // The line holds the error's whole message, the box's too.
    const TSyncRecordEntry entry = SyncErrorEntry(servers, error);
    return {NotSyncedStatus, entry.Level, entry.Line, beyond({})};
  }
}
