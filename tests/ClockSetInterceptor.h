#pragma once
// This test binary carries its own clock_settime, which the program's clock code
// calls instead of the C library's: it records the request and reports success, so
// no test sets the machine's clock. A test may pass calls on to the kernel when the
// process is certain to be refused.

#include <sys/capability.h>

#include <ctime>
#include <vector>

namespace ClockSetInterceptor {

struct Call {
  timespec Value;
  bool SysTimeEffective;  // whether CAP_SYS_TIME was in the effective set during the call
};

std::vector<Call> Calls();
void Reset();
// Sends the next calls to the kernel instead of answering them (they are still recorded).
void PassToKernel(bool pass);

// Whether this process holds CAP_SYS_TIME in the given set; true when that can't be
// read, the safe answer before letting a call reach the kernel.
bool HoldsSysTime(cap_flag_t set);

}  // namespace ClockSetInterceptor
