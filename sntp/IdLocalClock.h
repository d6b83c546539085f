#pragma once
// The local wall clock as the program reads and sets it. Everything goes through one
// replaceable clock, so tests can run an exchange at a chosen time and record clock
// changes instead of making them; the program itself always uses the system's.

#include "sntp/IdDateTime.h"

class TLocalClock {
public:
  virtual ~TLocalClock() = default;
  virtual TSystemTime Read() = 0;
  virtual bool Write(const TSystemTime& time) = 0;
};

// The clock in use: the system's unless a stand-in is installed.
TLocalClock& LocalClock();

// Installs a stand-in; nullptr puts the system's clock back.
void SetLocalClock(TLocalClock* clock);

// The local time now, to the millisecond.
TDateTime Now();

// Sets the local clock to a local date-time value rounded to the millisecond.
// True when the clock was set; every failure is false, never an exception.
bool IndySetLocalTime(TDateTime value);
