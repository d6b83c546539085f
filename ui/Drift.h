#pragma once
// How fast this clock runs, from this run's syncs: how far it was off at each sync
// after it had been set (or found) at the one before. Two syncs at least
// ShortestDriftSpan apart give an estimate; a step by another program starts it anew.

#include <chrono>
#include <optional>
#include <string>

inline constexpr std::chrono::minutes ShortestDriftSpan{10};

class TDriftEstimate {
public:
  // A sync at `elapsed` (SysElapsed) found the clock `offset` seconds behind the time
  // (negative: ahead) and moved it by `change` seconds.
  void Take(std::chrono::nanoseconds elapsed, double offset, double change);
  void Restart() {
    FFirst.reset();
    FGained = 0;
  }
  // Seconds the clock gains a second (negative: loses), once there is an estimate.
  std::optional<double> Rate() const;

private:
  std::optional<std::chrono::nanoseconds> FFirst;  // the first sync of the estimate
  std::chrono::nanoseconds FLast{0};
  double FLastError = 0;  // seconds the clock was ahead after the last sync
  double FGained = 0;     // seconds it gained between syncs, in all
};

// "this clock gains 1.2 s a day (14 ppm)", "... loses 0.35 s a day (4.1 ppm)".
std::string DriftWords(double rate);
