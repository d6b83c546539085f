#pragma once
// Helpers for the tests that run on Linux alone: a time zone chosen in the middle of
// a run (Windows takes its zone once, at the start).

#include <cstdlib>
#include <optional>
#include <string>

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
