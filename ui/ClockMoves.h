#pragma once
// Steps of the clock made by other programs, told from this program's own: the system
// says the clock was set (IdClockChangeNotice.h, WM_TIMECHANGE), and the step shows as
// the wall clock's advance beyond the time elapsed since the last look, which no setting
// of the clock moves, less the steps this program made meanwhile.

#include <chrono>
#include <optional>

#include "sntp/IdDateTime.h"

struct TClockReading {
  TUtcTime Wall;
  std::chrono::nanoseconds Elapsed;  // SysElapsed
};

// The wall clock and the elapsed time, read together now.
TClockReading ReadClocks();

// Seconds: smaller steps are the readings' own jitter, or slewing seen against the
// elapsed time.
inline constexpr double SmallestMoveSeen = 0.01;

class TClockMoveWatch {
public:
  explicit TClockMoveWatch(const TClockReading& start) : FLast(start) {}
  // This program stepped the clock by `step`.
  void OwnStep(std::chrono::nanoseconds step) { FOwnSteps += step; }
  // Seconds the clock was moved by others since the last look (positive: ahead), where
  // by SmallestMoveSeen or more; the look at `now` is the next one's start.
  std::optional<double> Look(const TClockReading& now);

private:
  TClockReading FLast;
  std::chrono::nanoseconds FOwnSteps{0};
};
