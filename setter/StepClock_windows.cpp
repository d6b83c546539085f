#include "setter/StepClock.h"

#include <windows.h>

namespace {

// 100-nanosecond intervals, the unit of FILETIME.
using TFileTicks = std::chrono::duration<long long, std::ratio<1, 10000000>>;

// Enables SeSystemtimePrivilege in the process token for its lifetime and puts the
// previous state back when it goes. Only a failed call counts: a token without the
// privilege goes on, and the clock call is then refused.
class TSysTimePrivilege {
public:
  TSysTimePrivilege() {
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &FToken)) {
      FToken = nullptr;
      return;
    }
    TOKEN_PRIVILEGES wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, L"SeSystemtimePrivilege", &wanted.Privileges[0].Luid)) return;
    DWORD length = sizeof FPrevious;
    FAdjusted = AdjustTokenPrivileges(FToken, FALSE, &wanted, sizeof FPrevious, &FPrevious, &length) != 0;
  }
  ~TSysTimePrivilege() {
    if (FAdjusted) AdjustTokenPrivileges(FToken, FALSE, &FPrevious, 0, nullptr, nullptr);
    if (FToken != nullptr) CloseHandle(FToken);
  }
  TSysTimePrivilege(const TSysTimePrivilege&) = delete;
  TSysTimePrivilege& operator=(const TSysTimePrivilege&) = delete;

  bool Usable() const { return FAdjusted; }

private:
  HANDLE FToken = nullptr;
  TOKEN_PRIVILEGES FPrevious{};
  bool FAdjusted = false;
};

}  // namespace

// The clock is read and set at once, now and the step, to the millisecond that
// SetSystemTime takes; it writes the hardware clock as well, whatever the time's error.
TSetTimeAnswer StepClock(const TSetTimeRequest& request) {
  const TSysTimePrivilege privilege;
  if (!privilege.Usable()) return {false, "it could not raise its right to set the clock"};
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const long long ticks = static_cast<long long>(ULARGE_INTEGER{{now.dwLowDateTime, now.dwHighDateTime}}.QuadPart) +
                          std::chrono::round<std::chrono::milliseconds>(request.Step) / TFileTicks(1);
  ULARGE_INTEGER value;
  value.QuadPart = static_cast<ULONGLONG>(ticks);
  const FILETIME stepped{value.LowPart, value.HighPart};
  SYSTEMTIME time{};
  if (!FileTimeToSystemTime(&stepped, &time)) return {false, "the step leaves the range of the system's time"};
  if (SetSystemTime(&time) == 0) {
    if (GetLastError() == ERROR_PRIVILEGE_NOT_HELD)
      return {false, "it lacks the right to set the clock (SeSystemtimePrivilege)"};
    return {false, "the system refused the step (error " + std::to_string(GetLastError()) + ")"};
  }
  return {true, "hardware clock follows"};
}
