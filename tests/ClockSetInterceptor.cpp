/*
 * Stands in for the two calls that change the system clock, noting what was asked and answering
 * from switches a test sets. Tests and the replaced calls share the lists and switches below,
 * guarded by one mutex. These outlast a single test, so Reset belongs between tests. The
 * capability is read while the call is in progress, which shows whether the caller had raised it
 * by then.
 */
#include "ClockSetInterceptor.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {

std::mutex lock;
std::vector<ClockSetInterceptor::Call> calls;
std::vector<ClockSetInterceptor::StatusCall> statusCalls;
bool refuse = false;
bool passClockToKernel = false;
bool passStatusToKernel = false;

}  // namespace

namespace ClockSetInterceptor {

std::vector<Call> Calls() {
  const std::lock_guard guard(lock);
  return calls;
}

std::vector<StatusCall> StatusCalls() {
  const std::lock_guard guard(lock);
  return statusCalls;
}

void Reset() {
  const std::lock_guard guard(lock);
  calls.clear();
  statusCalls.clear();
  refuse = false;
  passClockToKernel = false;
  passStatusToKernel = false;
}

void Refuse(bool refuseCalls) {
  const std::lock_guard guard(lock);
  refuse = refuseCalls;
}

void PassToKernel(bool pass) {
  const std::lock_guard guard(lock);
  passClockToKernel = pass;
  passStatusToKernel = pass;
}

void PassStatusToKernel(bool pass) {
  const std::lock_guard guard(lock);
  passStatusToKernel = pass;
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
  calls.push_back(
      {*value, ClockSetInterceptor::HoldsSysTime(CAP_EFFECTIVE), false, std::chrono::system_clock::now()});
  // The raw system call avoids clock_settime's own name, which would lead back into this function
  // and its held mutex. Passing on wins over a refusal.
  if (passClockToKernel) return static_cast<int>(syscall(SYS_clock_settime, clock, value));
  if (refuse) {
    errno = EPERM;
    return -1;
  }
  return 0;
}

extern "C" int adjtimex(timex* value) noexcept {
  const std::lock_guard guard(lock);
  if ((value->modes & ADJ_SETOFFSET) != 0) {
    calls.push_back({{value->time.tv_sec, value->time.tv_usec},
                     ClockSetInterceptor::HoldsSysTime(CAP_EFFECTIVE),
                     true,
                     std::chrono::system_clock::now()});
    if (passClockToKernel) return static_cast<int>(syscall(SYS_adjtimex, value));
    if (refuse) {
      errno = EPERM;
      return -1;
    }
    return TIME_ERROR;  // a step leaves the clock unsynchronised
  }
  // Reads, with modes 0, aren't recorded, and Refuse has no effect from here on.
  if (value->modes != 0) statusCalls.push_back({*value, ClockSetInterceptor::HoldsSysTime(CAP_EFFECTIVE)});
  if (passStatusToKernel) return static_cast<int>(syscall(SYS_adjtimex, value));
  // The status a clock_settime leaves; a change of status is taken as given.
  if (value->modes == 0) value->status = STA_UNSYNC | STA_PLL;
  // A read reports STA_UNSYNC and so gives TIME_ERROR; a status change without that bit gives
  // TIME_OK.
  return (value->status & STA_UNSYNC) != 0 ? TIME_ERROR : TIME_OK;
}
