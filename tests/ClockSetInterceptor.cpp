#include "ClockSetInterceptor.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace {

std::mutex lock;
std::vector<timespec> calls;
bool passToKernel = false;

}  // namespace

namespace ClockSetInterceptor {

std::vector<timespec> Calls() {
  const std::lock_guard guard(lock);
  return calls;
}

void Reset() {
  const std::lock_guard guard(lock);
  calls.clear();
  passToKernel = false;
}

void PassToKernel(bool pass) {
  const std::lock_guard guard(lock);
  passToKernel = pass;
}

}  // namespace ClockSetInterceptor

extern "C" int clock_settime(clockid_t clock, const timespec* value) noexcept {
  const std::lock_guard guard(lock);
  if (passToKernel) return static_cast<int>(syscall(SYS_clock_settime, clock, value));
  calls.push_back(*value);
  return 0;
}
