/*
 * Sends each line to syslog under the user facility; the first call opens the log, once for the
 * process. The line is passed as an argument, so a percent sign in it prints as it stands.
 */
#include "ui/SystemLog.h"

#include <syslog.h>

void WriteToSystemLog(TLogLevel level, const std::string& line) {
  static const bool opened = [] {
    openlog("quorvel", LOG_PID, LOG_USER);
    return true;
  }();
  (void)opened;
  const int priority = level == TLogLevel::Warning ? LOG_WARNING : level == TLogLevel::Notice ? LOG_NOTICE : LOG_INFO;
  syslog(priority, "%s", line.c_str());
}
