#pragma once
// What the system tells of the other time services that may keep this computer's clock,
// one file per platform; facts only, read when asked, nothing changed. On Linux,
// systemd-timedated's NTP property over the system bus (where a bus and timedated
// answer within a moment) and the names of the running programs; on Windows, the
// Windows Time service's state and time source, and its Secure Time Seeding setting.

#include <optional>
#include <string>
#include <vector>

struct TClockKeeperFacts {
  // Whether systemd-timedated says a time service is on (its property NTP); nothing
  // where no system bus or timedated answered.
  std::optional<bool> TimedatedNtp;
  // The names of the programs running on this computer (Linux).
  std::vector<std::string> Programs;
  // The Windows Time service runs, and where it takes its time from: its Type, "NTP",
  // "NT5DS", "AllSync" or "NoSync".
  bool WindowsTimeRunning = false;
  std::string WindowsTimeType;
  // Secure Time Seeding (UtilizeSslTimeData) is on: the Windows Time service sets the
  // clock from the times in TLS connections' certificates.
  bool SecureTimeSeeding = false;
};

TClockKeeperFacts SysClockKeeperFacts();

// Where the facts are read, for tests to name stand-ins: on Linux the folder of the
// running processes (/proc) and the system bus's address; on Windows the service's name
// (W32Time) and its registry key below HKEY_LOCAL_MACHINE. An empty text puts the
// system's own back.
struct TClockKeeperPlaces {
  std::string Processes;
  std::string SystemBus;
  std::string TimeService;
  std::string TimeServiceKey;
};
void IdUseClockKeeperPlaces(const TClockKeeperPlaces& places);
