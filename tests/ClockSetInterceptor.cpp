#include "ClockSetInterceptor.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace {

std::mutex lock;
std::vector<ClockSetInterceptor::Call> calls;
bool passToKernel = false;

}  // namespace

namespace ClockSetInterceptor {

std::vector<Call> Calls() {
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

bool HoldsSysTime(cap_flag_t set) {
  cap_t caps = cap_get_proc();
  cap_flag_value_t value = CAP_SET;
  if (caps == nullptr || cap_get_flag(caps, CAP_SYS_TIME, set, &value) != 0) value = CAP_SET;
  cap_free(caps);
  return value == CAP_SET;
}

}  // namespace ClockSetInterceptor

extern "C" int clock_settime(clockid_t clock, const timespec* value) noexcept {
  const std::lock_guard guard(lock);
  calls.push_back({*value, ClockSetInterceptor::HoldsSysTime(CAP_EFFECTIVE)});
  if (passToKernel) return static_cast<int>(syscall(SYS_clock_settime, clock, value));
  return 0;
}
