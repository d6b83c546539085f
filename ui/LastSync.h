#pragma once
// The line above the status panel: when the last sync that brought a time was, what it
// did to the clock, and who gave the time. A sync that brought none leaves the line as
// it was, so the last good sync stays in sight.

#include <optional>
#include <string>

#include "sntp/IdDateTime.h"
#include "sntp/IdServerGroup.h"

// "Last sync 10:42:13: clock set +2.004 s; 3 of 4 NTS servers agree", "Last sync
// 10:42:13: in step (+0.000 s); time.example.com, plain SNTP, not authenticated", or
// "... not set (+2000.000 s); ..." for a time the step rule or the system refused, the
// sync ended at the local time `at`. Nothing for a sync that brought no time.
std::optional<std::string> LastSyncLine(const TSyncReport& report, const TSystemTime& at);
