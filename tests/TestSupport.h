#pragma once
// Small helpers shared by the tests on every system: scripted and recording clocks,
// NTP timestamps of chosen UTC times, the expected socket error.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sntp/os/IdClockKeepers.h"
#include "sntp/IdDateTime.h"
#include "sntp/IdException.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdStepLedger.h"
#include "sntp/IdStepRule.h"
#include "sntp/os/IdSysTime.h"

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

inline TUtcTime UtcAt(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
  using namespace std::chrono;
  const sys_days date{std::chrono::year(year) / month / day};
  return TUtcTime(date) + hours(hour) + minutes(minute) + seconds(second) + std::chrono::milliseconds(milliseconds);
}

// "2026-10-25 00:30:05.000", for readable comparisons of instants.
inline std::string Iso(TUtcTime time) {
  using namespace std::chrono;
  const sys_days date = floor<days>(time);
  const year_month_day ymd(date);
  const auto ms = (time - date).count();
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld.%03lld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
  return text;
}

// A clock that reads a script of instants (the last one repeats) and records every
// instant it is asked to be set to, with its error bound, instead of setting anything;
// or, with WriteThroughTheSystem, steps it from its last reading through the setter,
// which is the tests' (RecordingSetter.h). The local time and the zone are those of TZ at the instant read.
// What a fake clock that refuses says, as the Linux program says to an account outside
// the group quorvel.
inline constexpr char FakeClockRefusal[] =
    "only root and members of the group quorvel may set the clock: sudo adduser tester quorvel, then log in again";

class FakeClock final : public TLocalClock {
public:
  explicit FakeClock(std::vector<TUtcTime> readings) : FReadings(std::move(readings)) { SetLocalClock(this); }
  ~FakeClock() override { SetLocalClock(nullptr); }

  TUtcTime Read() override {
    // The servers of a list are asked on threads of their own, each reading the clock.
    return FReadings.at(std::min<std::size_t>(FNext++, FReadings.size() - 1));
  }
  TClockSetting Write(TUtcTime time, std::optional<std::chrono::microseconds> errorBound,
                      std::optional<std::chrono::system_clock::time_point>) override {
    Written.push_back(time);
    ErrorBounds.push_back(errorBound);
    if (WriteThroughTheSystem)
      return IdStepClock(time - FReadings.at(std::min<std::size_t>(FNext, FReadings.size()) - 1), errorBound);
    if (!WriteSucceeds) return {false, {}, Refusal, BriefOf(Refusal)};
    return {true, "hardware clock follows", {}, {}};
  }
  // The script's times are the whole truth: nothing waits between them, unless a test
  // says a reply waited.
  TElapsed Since(std::chrono::system_clock::time_point instant) override { return {ReplyWaited, instant + ReplyWaited}; }

  std::vector<TUtcTime> Written;
  std::vector<std::optional<std::chrono::microseconds>> ErrorBounds;
  bool WriteSucceeds = true;
  // Why a write that doesn't succeed was refused.
  std::string Refusal = FakeClockRefusal;
  bool WriteThroughTheSystem = false;
  std::chrono::nanoseconds ReplyWaited{};

private:
  std::vector<TUtcTime> FReadings;
  std::atomic<std::size_t> FNext{0};
};

// The real clock, read as the program reads it; what it is asked to be set to is
// recorded, with the real time at that moment and the reading it was worked out from,
// instead of set. With HoldAfterFirstReading, the process waits that long after its
// first reading (the time the first request carries), as a busy machine may hold it
// before the send.
class RecordingRealClock final : public TLocalClock {
public:
  struct Setting {
    TUtcTime Given;
    std::chrono::system_clock::time_point At;
    std::optional<std::chrono::system_clock::time_point> ReadAt;
    // The system clock's instant at which the clock would show Given: the reading a
    // step is worked out from (the step keeps the time since), else the moment of the call.
    std::chrono::system_clock::time_point AsOf() const { return ReadAt.value_or(At); }
  };
  RecordingRealClock() { SetLocalClock(this); }
  ~RecordingRealClock() override { SetLocalClock(nullptr); }

  TUtcTime Read() override {
    const TUtcTime now = SysReadClock();
    if (FReadings++ == 0) std::this_thread::sleep_for(HoldAfterFirstReading);
    return now;
  }
  TClockSetting Write(TUtcTime time, std::optional<std::chrono::microseconds>,
                      std::optional<std::chrono::system_clock::time_point> readAt) override {
    Settings.push_back({time, std::chrono::system_clock::now(), readAt});
    return {true, "hardware clock follows", {}, {}};
  }
  TElapsed Since(std::chrono::system_clock::time_point instant) override {
    const auto now = std::chrono::system_clock::now();
    return {now - instant, now};
  }

  std::vector<Setting> Settings;
  std::chrono::nanoseconds HoldAfterFirstReading{};

private:
  std::atomic<int> FReadings{0};  // a list's exchanges read the clock from threads of their own
};

// The real clock moved by a shift, as on a computer whose clock is wrong; it may be read
// from any thread. A setting is recorded and then followed, as a clock that was set
// would be: from then on the clock reads what it was set to, moved on.
class ShiftedRealClock final : public TLocalClock {
public:
  struct Setting {
    TUtcTime Given;
    std::chrono::system_clock::time_point AsOf;  // the system clock's instant at which the clock would show Given
    // How far from the system clock's time the clock would be after it.
    std::chrono::milliseconds Error() const {
      return Given - std::chrono::floor<std::chrono::milliseconds>(TUtcTime::clock::time_point(AsOf));
    }
  };
  explicit ShiftedRealClock(std::chrono::milliseconds shift) : FShift(shift.count()) { SetLocalClock(this); }
  ~ShiftedRealClock() override { SetLocalClock(nullptr); }

  TUtcTime Read() override { return SysReadClock() + std::chrono::milliseconds(FShift.load()); }
  TClockSetting Write(TUtcTime time, std::optional<std::chrono::microseconds>,
                      std::optional<std::chrono::system_clock::time_point> readAt) override {
    Settings.push_back({time, readAt.value_or(std::chrono::system_clock::now())});
    const long long before = FShift.exchange(Settings.back().Error().count());
    TClockSetting setting{true, "hardware clock follows", {}, {}};
    setting.Step = std::chrono::milliseconds(FShift.load() - before);
    return setting;
  }
  // Another program steps the clock by `step`.
  void Move(std::chrono::milliseconds step) { FShift += step.count(); }
  TElapsed Since(std::chrono::system_clock::time_point instant) override {
    const auto now = std::chrono::system_clock::now();
    return {now - instant, now};
  }

  std::vector<Setting> Settings;  // written by the thread that sets the clock alone

private:
  std::atomic<long long> FShift;  // milliseconds
};

// The day's changes made unasked, kept in memory: a test program never reads or writes
// the user's own ledger.
class MemoryStepLedger final : public TStepLedger {
public:
  std::vector<TUnaskedChange> Read() override { return Changes; }
  void Add(const TUnaskedChange& change) override { Changes.push_back(change); }
  std::vector<TUnaskedChange> Changes;
};

// Gives each test of the program an empty ledger of its own (the main calls it once).
void GiveEachTestAnEmptyStepLedger();

// Where no other time service is seen: no processes, no bus, no service, no key (the
// main calls it; the tests of the other keepers name their stand-ins).
extern const TClockKeeperPlaces NoClockKeepers;

// Runs `action`, which must raise the socket error numbered `number` with `message`.
inline void ExpectSocketError(const std::function<void()>& action, int number, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no socket error";
  } catch (const EIdSocketError& error) {
    EXPECT_EQ(error.LastError(), number);
    EXPECT_EQ(error.Message(), message);
  }
}

// The longest the window may wait for its turn during a wait: a slice (IdleTimeOut,
// 250 ms) and what a loaded two-core machine adds. A wait that lets a whole slice pass
// without a turn takes 500 ms.
inline constexpr std::chrono::milliseconds LongestWaitForATurn{350};

// The longest stretch from `start` to `end` that none of the `moments` (in order) breaks.
inline std::chrono::steady_clock::duration LongestGap(std::chrono::steady_clock::time_point start,
                                                      const std::vector<std::chrono::steady_clock::time_point>& moments,
                                                      std::chrono::steady_clock::time_point end) {
  std::chrono::steady_clock::duration longest{};
  std::chrono::steady_clock::time_point last = start;
  for (const auto moment : moments) {
    longest = std::max(longest, moment - last);
    last = moment;
  }
  return std::max(longest, end - last);
}

// While one lives, a modal window (an error box, the About window) is expected and left
// to the test; otherwise a toolkit's guard fails the test that opened one.
class ExpectModals {
public:
  ExpectModals();
  ~ExpectModals();
  ExpectModals(const ExpectModals&) = delete;
  ExpectModals& operator=(const ExpectModals&) = delete;
  static bool Expected();
};

// A name that doesn't resolve, found out without network traffic: the C library
// refuses a label longer than 63 characters before it asks any name server.
inline const std::string UnresolvableHost = std::string(64, 'a') + ".invalid";

// An NTP timestamp whose fraction decodes to exactly the given whole milliseconds.
struct NtpTimestamp {
  std::uint32_t Second = 0;
  std::uint32_t Fraction = 0;
};
NtpTimestamp NtpAt(TUtcTime time);
// The real time now plus `ahead`, to the full resolution of the fraction.
NtpTimestamp NtpNow(std::chrono::nanoseconds ahead);
NtpTimestamp NtpAt(int year, int month, int day, int hour, int minute, int second, int milliseconds);

// For syncs that must ask nobody: a question fails the test, and is answered No.
inline bool NoQuestion(const TStepQuestion& question) {
  ADD_FAILURE() << "asked: " << StepQuestionText(question);
  return false;
}

// A server's figures as a record line gives them, in seconds ("WHO: stratum 1, offset
// +4.999 s, delay 0.001 s", WHO being "NAME (ADDRESS)"), and the offset as written;
// nothing when the line gives none for WHO.
struct RecordedFigures {
  double Offset = 0;
  double Delay = 0;
  std::string OffsetText;  // "+4.999 s"
};
std::optional<RecordedFigures> FiguresRecorded(const std::string& line, const std::string& who);

// Whether an offset measured as `figures` say may stand for `expected` seconds: within
// half its round trip, the millisecond the conversions lose, and the half millisecond
// of the writing. A busy machine widens the round trip, and with it the bound.
bool WithinItsError(const RecordedFigures& figures, double expected);

// How long the calling thread has run on a processor.
std::chrono::nanoseconds ThreadCpuTime();
