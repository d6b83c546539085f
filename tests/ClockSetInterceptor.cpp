#include "ClockSetInterceptor.h"

#include <sys/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace {

std::mutex lock;
std::vector<ClockSetInterceptor::Call> calls;
bool passToKernel = false;

bool SysTimeEffective() {
  cap_t caps = cap_get_proc();
  cap_flag_value_t effective = CAP_CLEAR;
  if (caps != nullptr) cap_get_flag(caps, CAP_SYS_TIME, CAP_EFFECTIVE, &effective);
  cap_free(caps);
  return effective == CAP_SET;
}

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

}  // namespace ClockSetInterceptor

extern "C" int clock_settime(clockid_t clock, const timespec* value) noexcept {
  const std::lock_guard guard(lock);
  calls.push_back({*value, SysTimeEffective()});
  if (passToKernel) return static_cast<int>(syscall(SYS_clock_settime, clock, value));
  return 0;
}
