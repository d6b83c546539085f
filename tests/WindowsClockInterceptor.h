#pragma once
// This Windows test program carries its own SetSystemTime and SetLocalTime: the
// import pointers the calls go through are defined here, so the real functions are
// never imported (the build checks that) and no test can set the clock. Each call
// is recorded with whether SeSystemtimePrivilege was enabled during it, and succeeds.

#include <windows.h>

#include <vector>

namespace WindowsClockInterceptor {

struct Call {
  SYSTEMTIME Value;
  bool Local;             // SetLocalTime rather than SetSystemTime
  bool PrivilegeEnabled;  // SeSystemtimePrivilege enabled in the process token
};

std::vector<Call> Calls();
void Reset();

// Whether SeSystemtimePrivilege is enabled in the process token now.
bool SystemTimePrivilegeEnabled();

}  // namespace WindowsClockInterceptor
