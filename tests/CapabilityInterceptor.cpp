#include "CapabilityInterceptor.h"

#include <dlfcn.h>
#include <sys/capability.h>

#include <cerrno>
#include <mutex>

namespace {

std::mutex lock;
bool simulating = false;
bool permitted = false;
bool effective = false;

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool IsSet(cap_t caps, cap_flag_t set) {
  cap_flag_value_t value = CAP_CLEAR;
  cap_get_flag(caps, CAP_SYS_TIME, set, &value);
  return value == CAP_SET;
}

}  // namespace

namespace CapabilityInterceptor {

void Simulate(bool isPermitted, bool isEffective) {
  const std::lock_guard guard(lock);
  simulating = true;
  permitted = isPermitted;
  effective = isEffective;
}

void StopSimulating() {
  const std::lock_guard guard(lock);
  simulating = false;
}

bool Effective() {
  const std::lock_guard guard(lock);
  return effective;
}

}  // namespace CapabilityInterceptor

extern "C" cap_t cap_get_proc() {
  static const auto next = Next<cap_t (*)()>("cap_get_proc");
  const std::lock_guard guard(lock);
  if (!simulating) return next();
  cap_t caps = cap_init();
  const cap_value_t sysTime = CAP_SYS_TIME;
  if (caps != nullptr && permitted) cap_set_flag(caps, CAP_PERMITTED, 1, &sysTime, CAP_SET);
  if (caps != nullptr && effective) cap_set_flag(caps, CAP_EFFECTIVE, 1, &sysTime, CAP_SET);
  return caps;
}

extern "C" int cap_set_proc(cap_t caps) {
  static const auto next = Next<int (*)(cap_t)>("cap_set_proc");
  const std::lock_guard guard(lock);
  if (!simulating) return next(caps);
  // As the kernel: nothing becomes effective that isn't permitted, and nothing permitted is gained.
  const bool wantEffective = IsSet(caps, CAP_EFFECTIVE);
  if ((wantEffective && !permitted) || (IsSet(caps, CAP_PERMITTED) && !permitted)) {
    errno = EPERM;
    return -1;
  }
  effective = wantEffective;
  return 0;
}
