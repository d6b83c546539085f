#pragma once
// The local wall clock as the program reads and sets it. Everything goes through one
// replaceable clock, which reads and sets instants of UTC: the local time and the
// zone bias are both taken at the instant it reads, so tests can run an exchange at
// a chosen moment (on either side of a daylight-saving change) and record clock
// changes instead of making them. The program itself always uses the system's.

#include <chrono>
#include <optional>

#include "sntp/IdDateTime.h"
#include "sntp/os/IdClockSetter.h"
#include "sntp/os/IdSysTime.h"

class TLocalClock {
public:
  virtual ~TLocalClock() = default;
  virtual TUtcTime Read() = 0;
  // Sets the clock to `time`, as the system's clock does by IdStepClock; `readAt` is
  // the system clock's reading the time was worked out from, where there was one.
  virtual TClockSetting Write(TUtcTime time, std::optional<std::chrono::microseconds> errorBound,
                              std::optional<std::chrono::system_clock::time_point> readAt) = 0;
  // How long ago, by this clock, the system clock showed `instant` (when a datagram
  // arrived, say), and the system clock's reading that says so.
  struct TElapsed {
    std::chrono::nanoseconds Age;
    std::chrono::system_clock::time_point ReadAt;
  };
  virtual TElapsed Since(std::chrono::system_clock::time_point instant) = 0;
};

// The clock in use: the system's unless a stand-in is installed.
TLocalClock& LocalClock();

// Installs a stand-in; nullptr puts the system's clock back.
void SetLocalClock(TLocalClock* clock);

// The local time now, to the millisecond.
TDateTime Now();

// Local time minus UTC now, in days, by the system's zone. Raises as OffsetFromUTC of
// a zone record does.
TDateTime OffsetFromUTC();

// UTC minus local time now, in days: UTC = local + TimeZoneBias().
TDateTime TimeZoneBias();

// The local time now together with the zone bias that made it, both of one instant,
// so values converted with that bias agree with the local time across a
// daylight-saving change. Raises as TimeZoneBias does.
struct TLocalReading {
  TDateTime Time;
  TDateTime Bias;
};
TLocalReading ReadLocalTime();

// Sets the clock to the instant of a local date-time value read with `bias`, the
// bias the value was made with, rounded to the millisecond, and sees that the hardware
// clock follows where the time's `errorBound` allows. `readAt` is the system clock's
// reading the value was worked out from, where there was one. Every
// failure is a clock not set, never an exception.
TClockSetting IndySetLocalTime(TDateTime value, TDateTime bias, std::chrono::microseconds errorBound,
                               std::optional<std::chrono::system_clock::time_point> readAt);

// The same for a value made with the zone's bias now, whose error isn't known: true
// when the clock was set.
bool IndySetLocalTime(TDateTime value);
