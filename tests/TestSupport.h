#pragma once
// Small helpers shared by the tests: a chosen time zone, a scripted local clock and
// NTP timestamps of chosen UTC times.

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "sntp/IdDateTime.h"
#include "sntp/IdLocalClock.h"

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

inline TSystemTime MakeSystemTime(int year, int month, int day, int hour, int minute, int second,
                                  int milliseconds) {
  TSystemTime time;
  time.wYear = static_cast<std::uint16_t>(year);
  time.wMonth = static_cast<std::uint16_t>(month);
  time.wDay = static_cast<std::uint16_t>(day);
  time.wHour = static_cast<std::uint16_t>(hour);
  time.wMinute = static_cast<std::uint16_t>(minute);
  time.wSecond = static_cast<std::uint16_t>(second);
  time.wMilliseconds = static_cast<std::uint16_t>(milliseconds);
  return time;
}

inline TDateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second,
                              int milliseconds) {
  return SystemTimeToDateTime(MakeSystemTime(year, month, day, hour, minute, second, milliseconds));
}

// A local clock that reads a script of times (the last one repeats) and records
// every time it is asked to be set to instead of setting anything.
class FakeClock final : public TLocalClock {
public:
  explicit FakeClock(std::vector<TSystemTime> readings) : FReadings(std::move(readings)) {
    SetLocalClock(this);
  }
  ~FakeClock() override { SetLocalClock(nullptr); }

  TSystemTime Read() override {
    const TSystemTime time = FReadings.at(FNext < FReadings.size() ? FNext : FReadings.size() - 1);
    ++FNext;
    return time;
  }
  bool Write(const TSystemTime& time) override {
    Written.push_back(time);
    return WriteSucceeds;
  }

  std::vector<TSystemTime> Written;
  bool WriteSucceeds = true;

private:
  std::vector<TSystemTime> FReadings;
  std::size_t FNext = 0;
};

// A name that doesn't resolve, found out without network traffic: the C library
// refuses a label longer than 63 characters before it asks any name server.
inline const std::string UnresolvableHost = std::string(64, 'a') + ".invalid";

// An NTP timestamp whose fraction decodes to exactly the given whole milliseconds.
struct NtpTimestamp {
  std::uint32_t Second = 0;
  std::uint32_t Fraction = 0;
};
NtpTimestamp NtpAt(int year, int month, int day, int hour, int minute, int second, int milliseconds);
