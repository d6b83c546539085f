#pragma once
// The system's log (on Linux syslog, which the journal collects; on Windows the Event
// Log), one platform file.

#include <string>

enum class TLogLevel { Info, Notice, Warning };

void WriteToSystemLog(TLogLevel level, const std::string& line);
