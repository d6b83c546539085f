#include "setter/StepClock.h"

#include <sys/capability.h>
#include <sys/timex.h>

#include <cerrno>
#include <cstring>

namespace {

// Raises CAP_SYS_TIME into the effective set when it is permitted but not effective,
// and puts the previous state back when it goes. A process that isn't permitted the
// capability goes on unchanged and has its clock change refused by the kernel.
class TSysTimePrivilege {
public:
  TSysTimePrivilege() : FSaved(cap_get_proc()) {
    if (FSaved == nullptr) return;
    cap_flag_value_t permitted = CAP_CLEAR;
    cap_flag_value_t effective = CAP_CLEAR;
    if (cap_get_flag(FSaved, CAP_SYS_TIME, CAP_PERMITTED, &permitted) != 0 ||
        cap_get_flag(FSaved, CAP_SYS_TIME, CAP_EFFECTIVE, &effective) != 0)
      return;
    if (permitted == CAP_CLEAR || effective == CAP_SET) {
      FUsable = true;
      return;
    }
    cap_t raised = cap_dup(FSaved);
    const cap_value_t sysTime = CAP_SYS_TIME;
    if (raised != nullptr && cap_set_flag(raised, CAP_EFFECTIVE, 1, &sysTime, CAP_SET) == 0 &&
        cap_set_proc(raised) == 0)
      FUsable = FRaised = true;
    cap_free(raised);
  }
  ~TSysTimePrivilege() {
    if (FRaised) cap_set_proc(FSaved);
    cap_free(FSaved);
  }
  TSysTimePrivilege(const TSysTimePrivilege&) = delete;
  TSysTimePrivilege& operator=(const TSysTimePrivilege&) = delete;

  bool Usable() const { return FUsable; }

private:
  cap_t FSaved;
  bool FUsable = false;
  bool FRaised = false;
};

// Tells the kernel the clock it was just given is synchronised, within `errorBound`, as
// the time services do after they step the clock: a step leaves it marked
// unsynchronised, and then nothing writes the hardware clock, so the next start would
// bring the old time back. Counted synchronised, the kernel writes the hardware clock
// itself (soon after, then every 11 minutes), in the local or UTC time it keeps there.
// Says whether the hardware clock follows, or why not.
std::string HandOnToHardwareClock(std::optional<std::chrono::microseconds> errorBound) {
  const std::string notTold = "hardware clock not told: ";
  if (!errorBound) return notTold + "the time's error isn't known";
  // A time that may be a second off is set, but not kept for the next start.
  if (*errorBound >= std::chrono::seconds(1)) return notTold + "the time may be a second or more off";
  timex status{};
  if (adjtimex(&status) < 0) return notTold + std::strerror(errno);
  timex synchronised{};
  synchronised.modes = ADJ_STATUS | ADJ_MAXERROR | ADJ_ESTERROR;
  synchronised.status = status.status & ~STA_UNSYNC;
  synchronised.maxerror = errorBound->count();
  synchronised.esterror = errorBound->count();
  const int state = adjtimex(&synchronised);
  if (state < 0) return notTold + std::strerror(errno);
  if (state == TIME_ERROR) return notTold + "the kernel still counts the clock unsynchronised";
  return "hardware clock follows";
}

}  // namespace

TSetTimeAnswer StepClock(const TSetTimeRequest& request) {
  const TSysTimePrivilege privilege;
  if (!privilege.Usable()) return {false, "it could not raise its right to set the clock"};
  // The kernel adds the step to the clock as it is when the call arrives, so the time
  // the request took on its way counts for nothing.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(request.Step);
  timex offset{};
  offset.modes = ADJ_SETOFFSET | ADJ_NANO;
  offset.time.tv_sec = seconds.count();
  offset.time.tv_usec = static_cast<long>((request.Step - seconds).count());
  if (adjtimex(&offset) < 0) {
    if (errno == EPERM) return {false, "it lacks the right to set the clock (CAP_SYS_TIME)"};
    return {false, std::string("the system refused the step: ") + std::strerror(errno)};
  }
  return {true, HandOnToHardwareClock(request.ErrorBound)};
}
