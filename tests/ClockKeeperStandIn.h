#pragma once
// One other keeper of the clock, as the system would tell of it, in a place of the test's
// own: on Linux a folder of processes where chronyd runs; on Windows a registry key of
// the Windows Time service with Secure Time Seeding on. The program's places come back
// (those of no keeper) when it ends.

#include <string>

class ClockKeeperStandIn {
public:
  ClockKeeperStandIn();
  ~ClockKeeperStandIn();
  ClockKeeperStandIn(const ClockKeeperStandIn&) = delete;
  ClockKeeperStandIn& operator=(const ClockKeeperStandIn&) = delete;

  // What the program says of it.
  static const char* const Words;

private:
  std::string FPlace;
};
