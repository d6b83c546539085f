#include "ui/SyncOnce.h"

#include "sntp/IdException.h"
#include "sntp/IdServerGroup.h"
#include "ui/SyncRecord.h"
#include "ui/SyncStatus.h"
#include "ui/Unit1.h"

TSyncOnce SyncOnce(const std::string& servers, bool allowBigStep) {
  TIdSNTP like;
  like.SetPort(NTPPort);
  TServerGroup group;
  try {
    // The command line asks as a click does, its answer to the question given beforehand.
    const TSyncReport report = group.Sync(servers, like, TSyncTrigger::CommandLine,
                                          [allowBigStep](const TStepQuestion&) { return allowBigStep; });
    const TLogLevel level = Shown(report.Outcome).Level;
    const bool synced = report.Outcome == TSyncOutcome::Set || report.Outcome == TSyncOutcome::NotNeeded;
    return {synced ? SyncedStatus : NotSyncedStatus, level,
            SyncRecordEntry(servers, report, group.ServerAlone(), level).Line, report.Box};
  } catch (const Exception& error) {
    // The line holds the error's whole message, the box's too.
    const TSyncRecordEntry entry = SyncErrorEntry(servers, error);
    return {NotSyncedStatus, entry.Level, entry.Line, {}};
  }
}
