// Linked into the tests' copy of the clock setter, quorvel-set-time-recording, in place
// of the C library's adjtimex: a step or a change of the clock's status never reaches
// the kernel, and each is written as a line to the file QUORVEL_CLOCK_LOG names, with
// what the setter holds at the call; a read of the status finds what a step leaves. With
// QUORVEL_CLOCK_REFUSES set, a step is refused as for a setter without the right. Both
// are read as the setter starts, before it clears its environment.

#include <dirent.h>
#include <sys/capability.h>
#include <sys/timex.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Plain arrays: no initialiser of this file may run after the settings are read.
char logFile[PATH_MAX];
bool refuses = false;

[[gnu::constructor]] void ReadTheRecordersSettings() {
  if (const char* log = std::getenv("QUORVEL_CLOCK_LOG")) std::snprintf(logFile, sizeof logFile, "%s", log);
  refuses = std::getenv("QUORVEL_CLOCK_REFUSES") != nullptr;
}

bool SysTimeEffective() {
  cap_t caps = cap_get_proc();
  cap_flag_value_t value = CAP_CLEAR;
  if (caps != nullptr) cap_get_flag(caps, CAP_SYS_TIME, CAP_EFFECTIVE, &value);
  cap_free(caps);
  return value == CAP_SET;
}

// What the setter holds of its start: open descriptors, and whether any variable is left.
int OpenDescriptors() {
  int count = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(folder))
      if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    --count;  // the folder's own
  }
  return count;
}

void Note(const std::string& line) {
  if (logFile[0] == '\0') return;
  if (std::FILE* file = std::fopen(logFile, "a")) {
    std::fprintf(file, "%s effective=%d descriptors=%d variables=%d\n", line.c_str(), SysTimeEffective() ? 1 : 0,
                 OpenDescriptors(), environ != nullptr && environ[0] != nullptr ? 1 : 0);
    std::fclose(file);
  }
}

}  // namespace

extern "C" int adjtimex(struct timex* value) noexcept {
  if ((value->modes & ADJ_SETOFFSET) != 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    Note("step " + std::to_string(value->time.tv_sec) + " " + std::to_string(value->time.tv_usec) + " at " +
         std::to_string(now.tv_sec) + "." + std::to_string(now.tv_nsec));
    if (refuses) {
      errno = EPERM;
      return -1;
    }
    return TIME_ERROR;  // a step leaves the clock unsynchronised
  }
  if (value->modes == 0) {
    value->status = STA_UNSYNC | STA_PLL;
    return TIME_ERROR;
  }
  Note("status " + std::to_string(value->modes) + " " + std::to_string(value->status) + " " +
       std::to_string(value->maxerror) + " " + std::to_string(value->esterror));
  return (value->status & STA_UNSYNC) != 0 ? TIME_ERROR : TIME_OK;
}
