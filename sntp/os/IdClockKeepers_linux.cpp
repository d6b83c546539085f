#include "sntp/os/IdClockKeepers.h"

#include <dirent.h>
#include <systemd/sd-bus.h>

#include <cctype>
#include <fstream>
#include <mutex>

namespace {

// timedated starts on the first call; a bus that hangs is not waited on longer.
constexpr std::uint64_t BusWaitUs = 1'000'000;

std::mutex placesLock;
TClockKeeperPlaces places;

TClockKeeperPlaces Places() {
  const std::lock_guard guard(placesLock);
  TClockKeeperPlaces chosen = places;
  if (chosen.Processes.empty()) chosen.Processes = "/proc";
  return chosen;
}

// The system bus, or the one named instead.
int OpenBus(const std::string& address, sd_bus** bus) {
  if (address.empty()) return sd_bus_open_system(bus);
  int result = sd_bus_new(bus);
  if (result < 0) return result;
  if ((result = sd_bus_set_address(*bus, address.c_str())) < 0 || (result = sd_bus_set_bus_client(*bus, 1)) < 0 ||
      (result = sd_bus_start(*bus)) < 0) {
    *bus = sd_bus_unref(*bus);
    return result;
  }
  return 0;
}

std::optional<bool> TimedatedNtp(const std::string& address) {
  sd_bus* bus = nullptr;
  if (OpenBus(address, &bus) < 0) return std::nullopt;
  sd_bus_set_method_call_timeout(bus, BusWaitUs);
  sd_bus_error error{};  // SD_BUS_ERROR_NULL, which is a C compound literal
  int on = 0;
  const int got = sd_bus_get_property_trivial(bus, "org.freedesktop.timedate1", "/org/freedesktop/timedate1",
                                              "org.freedesktop.timedate1", "NTP", &error, 'b', &on);
  sd_bus_error_free(&error);
  sd_bus_flush_close_unref(bus);
  if (got < 0) return std::nullopt;
  return on != 0;
}

// Each process's name as the kernel keeps it (comm: the program's file name, cut to 15
// characters).
std::vector<std::string> RunningPrograms(const std::string& folder) {
  std::vector<std::string> programs;
  DIR* processes = opendir(folder.c_str());
  if (processes == nullptr) return programs;
  while (const dirent* entry = readdir(processes)) {
    if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
    std::ifstream comm(folder + "/" + entry->d_name + "/comm");
    std::string name;
    if (std::getline(comm, name) && !name.empty()) programs.push_back(name);
  }
  closedir(processes);
  return programs;
}

}  // namespace

TClockKeeperFacts SysClockKeeperFacts() {
  const TClockKeeperPlaces chosen = Places();
  TClockKeeperFacts facts;
  facts.TimedatedNtp = TimedatedNtp(chosen.SystemBus);
  facts.Programs = RunningPrograms(chosen.Processes);
  return facts;
}

void IdUseClockKeeperPlaces(const TClockKeeperPlaces& chosen) {
  const std::lock_guard guard(placesLock);
  places = chosen;
}
