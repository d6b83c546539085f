/*
 * Steers the recording setter through environment variables and reads back the text log it writes.
 * The constructor creates an empty log and exports its path, and each query parses the whole log
 * afresh, so it sees the lines written up to that call. The variables belong to the whole process,
 * so two recorders alive at once would disturb each other.
 */
#include "RecordingSetter.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sntp/os/IdClockSetter.h"

namespace {

std::vector<std::string> LogLines(const std::string& log, const std::string& kind) {
  std::vector<std::string> lines;
  std::ifstream file(log);
  for (std::string line; std::getline(file, line);)
    if (line.rfind(kind + " ", 0) == 0) lines.push_back(line.substr(kind.size() + 1));
  return lines;
}

// "effective=1 descriptors=3 variables=0" at the end of a line.
int Field(const std::string& line, const std::string& name) {
  // The search includes the space before the name and the equals sign after it, hence the 2: for
  // "descriptors", 11 + 2 = 13 characters on from the match stands the value. A missing field
  // gives -1, which callers comparing with 1 read as false.
  const std::size_t at = line.find(" " + name + "=");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + name.size() + 2);
}

}  // namespace

std::string TheTestsSetter() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder(self, length > 0 ? static_cast<std::size_t>(length) : 0);
  // Keeps the last slash. Without any slash, npos + 1 wraps to 0 and the folder becomes empty.
  folder.erase(folder.rfind('/') + 1);
  return folder + "quorvel-set-time-recording";
}

void UseTheTestsSetter() { IdUseClockSetter(TheTestsSetter()); }

RecordingSetter::RecordingSetter() {
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/quorvel-clock-log-XXXXXX";
  // mkstemp writes the final name into the buffer, so FLog must be set after it.
  const int file = mkstemp(name.data());
  if (file >= 0) close(file);
  FLog = name;
  setenv("QUORVEL_CLOCK_LOG", FLog.c_str(), 1);
  unsetenv("QUORVEL_CLOCK_REFUSES");
}

RecordingSetter::~RecordingSetter() {
  unsetenv("QUORVEL_CLOCK_LOG");
  unsetenv("QUORVEL_CLOCK_REFUSES");
  unlink(FLog.c_str());
}

void RecordingSetter::Refuse(bool refuse) {
  if (refuse)
    setenv("QUORVEL_CLOCK_REFUSES", "1", 1);
  else
    unsetenv("QUORVEL_CLOCK_REFUSES");
}

std::vector<RecordingSetter::Step> RecordingSetter::Steps() const {
  std::vector<Step> steps;
  for (const std::string& line : LogLines(FLog, "step")) {
    std::istringstream words(line);
    long long seconds = 0;
    long long nanoseconds = 0;
    std::string at;
    std::string realTime;
    words >> seconds >> nanoseconds >> at >> realTime;
    // The part after the dot is a plain count of nanoseconds without leading zeros, not a decimal
    // fraction: "12.7" means 12 s and 7 ns.
    const std::size_t dot = realTime.find('.');
    const auto when = std::chrono::seconds(std::atoll(realTime.substr(0, dot).c_str())) +
                      std::chrono::nanoseconds(std::atoll(realTime.substr(dot + 1).c_str()));
    steps.push_back({std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds),
                     std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(when)),
                     Field(line, "effective") == 1, Field(line, "descriptors"), Field(line, "variables") == 1});
  }
  return steps;
}

std::vector<RecordingSetter::Status> RecordingSetter::StatusCalls() const {
  std::vector<Status> calls;
  for (const std::string& line : LogLines(FLog, "status")) {
    std::istringstream words(line);
    Status status{};
    words >> status.Modes >> status.Value >> status.MaxError >> status.EstError;
    status.SysTimeEffective = Field(line, "effective") == 1;
    calls.push_back(status);
  }
  return calls;
}
