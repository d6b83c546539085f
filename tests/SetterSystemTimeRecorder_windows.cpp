// Linked into the tests' copy of the setter's service, quorvel-set-time-recording.exe,
// in place of the system's SetSystemTime (its import pointer is this file's, so the
// real one is never imported): each call is written as a line to recorded-steps.txt
// beside the program, with the time it asked for, and succeeds. The installer's check
// runs it as the service under Wine.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

BOOL WINAPI RecordSystemTime(const SYSTEMTIME* value) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring file(path, length);
  file = file.substr(0, file.find_last_of(L'\\') + 1) + L"recorded-steps.txt";
  if (std::FILE* out = _wfopen(file.c_str(), L"a")) {
    std::fprintf(out, "%04u-%02u-%02u %02u:%02u:%02u.%03u\n", value->wYear, value->wMonth, value->wDay, value->wHour,
                 value->wMinute, value->wSecond, value->wMilliseconds);
    std::fclose(out);
  }
  return TRUE;
}

}  // namespace

extern "C" {
decltype(&SetSystemTime) __imp_SetSystemTime = RecordSystemTime;
}
