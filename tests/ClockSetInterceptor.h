#pragma once
// This test binary carries its own clock_settime, which the program's clock code
// calls instead of the C library's: it records the request and reports success, so
// no test sets the machine's clock. A test may pass one call on to the kernel when
// the process is certain to be refused.

#include <ctime>
#include <vector>

namespace ClockSetInterceptor {

std::vector<timespec> Calls();
void Reset();
// Sends the next calls to the kernel instead of recording them.
void PassToKernel(bool pass);

}  // namespace ClockSetInterceptor
