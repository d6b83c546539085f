/*
 * Works out which other services keep the system clock from facts already gathered, and words a
 * warning about them. OtherClockKeepers builds the list, whose order is the order of the names in
 * the sentence from ClockKeepersWords.
 */
#include "ui/ClockKeepers.h"

#include <algorithm>

namespace {

struct TKnownProgram {
  const char* Program;  // as the kernel names its process
  const char* Keeper;
};

constexpr TKnownProgram KnownPrograms[] = {
    {"systemd-timesyn", "systemd-timesyncd"},  // the kernel keeps 15 characters
    {"chronyd", "chronyd"},
    {"ntpd", "ntpd"},
    {"ntp-daemon", "ntpd-rs"},
    {"ntpd-rs", "ntpd-rs"},
};

// Two process names map to ntpd-rs, so with both running it is still named once.
void AddOnce(std::vector<std::string>& keepers, const std::string& keeper) {
  if (std::find(keepers.begin(), keepers.end(), keeper) == keepers.end()) keepers.push_back(keeper);
}

}  // namespace

std::vector<std::string> OtherClockKeepers(const TClockKeeperFacts& facts) {
  std::vector<std::string> keepers;
  for (const TKnownProgram& known : KnownPrograms)
    if (std::find(facts.Programs.begin(), facts.Programs.end(), known.Program) != facts.Programs.end())
      AddOnce(keepers, known.Keeper);
  // Used only when no known program was found, so one service isn't named twice. An unknown state
  // counts as off.
  if (facts.TimedatedNtp.value_or(false) && keepers.empty())
    keepers.push_back("the time service systemd-timedated runs");
  if (facts.WindowsTimeRunning && !facts.WindowsTimeType.empty() && facts.WindowsTimeType != "NoSync")
    keepers.push_back("the Windows Time service");
  if (facts.SecureTimeSeeding) keepers.push_back("Secure Time Seeding");
  return keepers;
}

// Empty for no keepers. Three give "chronyd, ntpd and ntpd-rs also keep this clock...": a comma
// before the second, "and" before the last.
std::string ClockKeepersWords(const std::vector<std::string>& keepers) {
  if (keepers.empty()) return {};
  std::string names;
  for (std::size_t i = 0; i < keepers.size(); ++i)
    names += (i == 0 ? "" : i + 1 == keepers.size() ? " and " : ", ") + keepers[i];
  return keepers.size() == 1 ? names + " also keeps this clock: a time set here may be undone by it"
                             : names + " also keep this clock: a time set here may be undone by them";
}
