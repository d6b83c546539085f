#pragma once
// This test binary carries its own clock_settime and adjtimex, which the program's
// clock code calls instead of the C library's: they record each call and answer as the
// kernel would once it took the call (adjtimex reads the clock as unsynchronised), so
// no test sets the machine's clock or its status. A test may have the clock refuse,
// or pass calls on to the kernel when the process is certain to be refused.

#include <sys/capability.h>
#include <sys/timex.h>

#include <chrono>
#include <ctime>
#include <vector>

namespace ClockSetInterceptor {

// A clock change: clock_settime's value, or the offset of an adjtimex step
// (ADJ_SETOFFSET, in nanoseconds).
struct Call {
  timespec Value;
  bool SysTimeEffective;  // whether CAP_SYS_TIME was in the effective set during the call
  bool Step;
  std::chrono::system_clock::time_point At;  // the real time the call came
};

struct StatusCall {
  timex Value;  // as the caller gave it
  bool SysTimeEffective;
};

// The clock changes, and the other adjtimex calls that change something (not reads).
std::vector<Call> Calls();
std::vector<StatusCall> StatusCalls();
void Reset();
// Clock changes answer EPERM, as for a process without the right to set the clock.
void Refuse(bool refuse);
// Sends the next calls to the kernel instead of answering them (they are still recorded).
void PassToKernel(bool pass);
// The same for the adjtimex calls alone.
void PassStatusToKernel(bool pass);

// Whether this process holds CAP_SYS_TIME in the given set; true when that can't be
// read, the safe answer before letting a call reach the kernel.
bool HoldsSysTime(cap_flag_t set);

}  // namespace ClockSetInterceptor
