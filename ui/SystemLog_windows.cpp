#include "ui/SystemLog.h"

#include <windows.h>

#include "sntp/IdUtf16.h"

void WriteToSystemLog(TLogLevel level, const std::string& line) {
  static const HANDLE source = RegisterEventSourceW(nullptr, L"Quorvel");
  if (source == nullptr) return;
  const WORD type = level == TLogLevel::Warning ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE;
  const std::wstring text = Utf16(line);
  const wchar_t* strings[] = {text.c_str()};
  ReportEventW(source, type, 0, 1, nullptr, 1, 0, strings, nullptr);
}
