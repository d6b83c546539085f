#pragma once
// Waits that share one deadline: what is left of it, for the system's wait calls.

#include <algorithm>
#include <chrono>

// Whole milliseconds left until the deadline, rounded up so a wait never ends early.
inline int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}
