// The program on Windows: --help and --version answer on the console that started it,
// or in a message box when there is none; --sync syncs once without a window, its
// record line in the Event Log and on that console where there is one; otherwise the
// windows open, or the program says why they can't and ends with 1.

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sntp/os/IdLibrarySearch.h"
#include "sntp/os/IdUtf16.h"
#include "ui/CommandLine.h"
#include "ui/SyncOnce.h"
#include "ui/SystemLog.h"
#include "ui/UnitConst.h"
#include "ui/win32/Application.h"
#include "ui/win32/Settings.h"

namespace {

// As the C runtime split the command line (the shell's splitting would load the shell's
// library at every start).
std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  for (int i = 1; i < __argc; ++i) arguments.push_back(Utf8(__wargv[i]));
  return arguments;
}

// Writes to the standard output or error the program was given, else to the console
// of the program that started it; false when there is neither.
bool WriteToConsole(const std::string& text, bool error) {
  HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    handle = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
  }
  DWORD written = 0;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Utf16(text);
    return WriteConsoleW(handle, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
  }
  return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
}

void Tell(const std::string& text, bool error) {
  if (WriteToConsole(text, error)) return;
  MessageBoxW(nullptr, Utf16(text).c_str(), Utf16(ProductName).c_str(),
              MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  IdSearchSystemFolderAlone();
  const TCommandLine read = ReadCommandLine(Arguments());
  if (read.Action == TCommandLine::TAction::Refuse) {
    Tell(read.Text, true);
    return UsageErrorStatus;
  }
  if (read.Action == TCommandLine::TAction::Sync) {
    // A scheduler's task has no console: then the Event Log alone has the line.
    const TSyncOnce done = SyncOnce(read.Servers, read.AllowBigStep, Win32UserSettings());
    WriteToSystemLog(done.Level, done.Line);
    if (WriteToConsole(done.Line + "\n", false) && !done.Box.empty())
      WriteToConsole("quorvel: " + done.Box + "\n", true);
    return done.Status;
  }
  if (read.Action != TCommandLine::TAction::Run) {
    Tell(read.Text, false);
    return 0;
  }
  const TWin32Application application;
  try {
    return RunQuorvel();
  } catch (const std::exception& error) {
    // The windows couldn't be made: nothing shows, so the reason goes where --help's would.
    Tell(std::string("quorvel: ") + error.what() + "\n", true);
    return 1;
  }
}
