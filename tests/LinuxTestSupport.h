#pragma once
// Helpers for the tests that run on Linux alone: a time zone chosen in the middle of
// a run (Windows takes its zone once, at the start), and a network of a test's own.

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

// Runs `what` in a child process that has a network of its own with nothing in it, not
// even a route, so nothing it sends leaves this machine; what it returns comes back.
// "no namespace" where none can be made here; an empty text where the child crashed
// or hung (20 s).
inline std::string InANetworkOfItsOwn(const std::function<std::string()>& what) {
  int report[2];
  if (pipe(report) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(77);
    alarm(20);
    const std::string outcome = what();
    [[maybe_unused]] const ssize_t written = write(report[1], outcome.data(), outcome.size());
    _exit(0);
  }
  close(report[1]);
  std::string outcome;
  char chunk[512];
  for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;) outcome.append(chunk, static_cast<std::size_t>(n));
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return "no namespace";
  return outcome;
}

// Sets TZ for the life of the object; the conversions read the zone afresh.
class ScopedTimeZone {
public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* previous = std::getenv("TZ")) FPrevious = previous;
    setenv("TZ", zone, 1);
  }
  ~ScopedTimeZone() {
    if (FPrevious)
      setenv("TZ", FPrevious->c_str(), 1);
    else
      unsetenv("TZ");
  }

private:
  std::optional<std::string> FPrevious;
};
