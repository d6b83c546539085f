#pragma once
// Shared by the start-up probes: print the time since the benchmark started them.

#include <time.h>

#include <cstdio>
#include <cstdlib>

inline void ReportShown() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* start = std::getenv("QUORVEL_BENCH_T0");
  const long long t0 = start != nullptr ? std::atoll(start) : 0;
  std::printf("%lld\n", now.tv_sec * 1000000000LL + now.tv_nsec - t0);
  std::fflush(stdout);
}
