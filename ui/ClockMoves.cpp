#include "ui/ClockMoves.h"

#include <cmath>

#include "sntp/IdLocalClock.h"
#include "sntp/os/IdSysTime.h"

TClockReading ReadClocks() {
  const std::chrono::nanoseconds before = SysElapsed();
  const TUtcTime wall = LocalClock().Read();
  // The middle of the two, so the wall clock's reading falls between them.
  return {wall, before + (SysElapsed() - before) / 2};
}

std::optional<double> TClockMoveWatch::Look(const TClockReading& now) {
  const std::chrono::duration<double> moved = (now.Wall - FLast.Wall) - (now.Elapsed - FLast.Elapsed) - FOwnSteps;
  FLast = now;
  FOwnSteps = std::chrono::nanoseconds{0};
  if (std::fabs(moved.count()) < SmallestMoveSeen) return std::nullopt;
  return moved.count();
}
