// Preloaded into a copy of the program by the command-line sync's test: the calls that
// step the clock always succeed and set nothing, so the program's own path to "clock
// set" can be run from outside. Each step appends what was asked to the file that
// QUORVEL_CLOCK_SHIM_LOG names; the kernel answers the rest (the clock's status).

#include <sys/syscall.h>
#include <sys/timex.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Note(const char* call, long long seconds, long fraction) {
  if (const char* log = std::getenv("QUORVEL_CLOCK_SHIM_LOG")) {
    if (std::FILE* file = std::fopen(log, "a")) {
      std::fprintf(file, "%s %lld %ld\n", call, seconds, fraction);
      std::fclose(file);
    }
  }
}

}  // namespace

extern "C" int clock_settime(clockid_t, const struct timespec* time) {
  Note("clock_settime", time->tv_sec, time->tv_nsec);
  return 0;
}

extern "C" int adjtimex(struct timex* value) {
  if ((value->modes & ADJ_SETOFFSET) == 0) return static_cast<int>(syscall(SYS_adjtimex, value));
  Note("step", value->time.tv_sec, value->time.tv_usec);
  return TIME_ERROR;  // a step leaves the clock unsynchronised
}
