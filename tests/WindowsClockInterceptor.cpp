/*
 * Logs every intercepted clock call, with its value and the privilege state at that moment, in one
 * mutex-guarded list. Calls copies that list out and Reset empties it, so a test resets, acts and
 * then reads.
 */
#include "WindowsClockInterceptor.h"

#include <mutex>

namespace {

std::mutex lock;
std::vector<WindowsClockInterceptor::Call> calls;

BOOL WINAPI RecordSystemTime(const SYSTEMTIME* value) {
  const std::lock_guard guard(lock);
  calls.push_back({*value, false, WindowsClockInterceptor::SystemTimePrivilegeEnabled()});
  return TRUE;
}

BOOL WINAPI RecordLocalTime(const SYSTEMTIME* value) {
  const std::lock_guard guard(lock);
  calls.push_back({*value, true, WindowsClockInterceptor::SystemTimePrivilegeEnabled()});
  return TRUE;
}

}  // namespace

// The import pointers: calls to SetSystemTime and SetLocalTime go through them.
extern "C" {
decltype(&SetSystemTime) __imp_SetSystemTime = RecordSystemTime;
decltype(&SetLocalTime) __imp_SetLocalTime = RecordLocalTime;
}

namespace WindowsClockInterceptor {

// Returns a copy made under the lock, so a caller can walk it while other threads go on recording.
std::vector<Call> Calls() {
  const std::lock_guard guard(lock);
  return calls;
}

void Reset() {
  const std::lock_guard guard(lock);
  calls.clear();
}

bool SystemTimePrivilegeEnabled() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  PRIVILEGE_SET wanted{};
  wanted.PrivilegeCount = 1;
  wanted.Control = PRIVILEGE_SET_ALL_NECESSARY;
  BOOL enabled = FALSE;
  // PrivilegeCheck can succeed and still report the privilege as disabled, so both its result and
  // `enabled` count. A failed lookup reads as not enabled.
  const bool known = LookupPrivilegeValueW(nullptr, L"SeSystemtimePrivilege", &wanted.Privilege[0].Luid) &&
                     PrivilegeCheck(token, &wanted, &enabled);
  CloseHandle(token);
  return known && enabled;
}

}  // namespace WindowsClockInterceptor
