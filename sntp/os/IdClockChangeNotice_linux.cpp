#include "sntp/os/IdClockChangeNotice.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

TIdClockChangeNotice::TIdClockChangeNotice() : FDescriptor(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)) {
  if (FDescriptor >= 0 && !Arm()) {
    close(FDescriptor);
    FDescriptor = -1;
  }
}

TIdClockChangeNotice::~TIdClockChangeNotice() {
  if (FDescriptor >= 0) close(FDescriptor);
}

// An expiry at the end of time, which no clock reaches: only a setting of the clock
// makes the descriptor readable, by cancelling the timer.
bool TIdClockChangeNotice::Arm() {
  itimerspec never{};
  never.it_value.tv_sec = std::numeric_limits<time_t>::max();
  return timerfd_settime(FDescriptor, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never, nullptr) == 0;
}

bool TIdClockChangeNotice::Take() {
  if (FDescriptor < 0) return false;
  std::uint64_t expiries = 0;
  const bool cancelled = read(FDescriptor, &expiries, sizeof expiries) < 0 && errno == ECANCELED;
  // A cancelled timer stays so until it is armed again.
  if (cancelled) Arm();
  return cancelled;
}
