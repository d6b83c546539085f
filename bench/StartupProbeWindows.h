#pragma once
// Shared by the Windows start-up probes: print the milliseconds from the process's
// creation to now, the window being on screen.

#include <windows.h>

#include <cstdio>

inline void ReportShown() {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    return static_cast<long long>(ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart);
  };
  std::printf("%.1f\n", (ticks(now) - ticks(created)) / 10000.0);
  std::fflush(stdout);
}
