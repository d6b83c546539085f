#include "ui/SystemLog.h"

#include <windows.h>

#include "messages.h"
#include "sntp/os/IdUtf16.h"

// An event of the source Quorvel, which the installer registers with the program as
// its message file: the Event Viewer shows the line as the event's text.
void WriteToSystemLog(TLogLevel level, const std::string& line) {
  static const HANDLE source = RegisterEventSourceW(nullptr, L"Quorvel");
  if (source == nullptr) return;
  const WORD type = level == TLogLevel::Warning ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE;
  const std::wstring text = Utf16(line);
  const wchar_t* strings[] = {text.c_str()};
  ReportEventW(source, type, 0, QUORVEL_SYNC_RECORD, nullptr, 1, 0, strings, nullptr);
}
