#include "ui/LastSync.h"

#include <cstdio>

std::optional<std::string> LastSyncLine(const TSyncReport& report, const TSystemTime& at) {
  if (!report.Offset) return std::nullopt;
  char when[32];
  std::snprintf(when, sizeof when, "%02u:%02u:%02u", unsigned{at.wHour}, unsigned{at.wMinute}, unsigned{at.wSecond});
  const char* format = report.Outcome == TSyncOutcome::Set         ? "clock set %+.3f s"
                       : report.Outcome == TSyncOutcome::NotNeeded ? "in step (%+.3f s)"
                                                                   : "not set (%+.3f s)";
  char change[64];
  std::snprintf(change, sizeof change, format,
                report.Outcome == TSyncOutcome::Set ? report.ClockChange : *report.Offset);
  return std::string("Last sync ") + when + ": " + change + "; " + report.Source;
}
