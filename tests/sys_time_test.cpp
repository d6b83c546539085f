#include <gtest/gtest.h>

#include <sched.h>
#include <sys/capability.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "CapabilityInterceptor.h"
#include "ClockSetInterceptor.h"
#include "FakeNtpServer.h"
#include "LinuxTestSupport.h"
#include "TestSupport.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdSNTP.h"
#include "sntp/os/IdSysTime.h"

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t UnixEpochDay = 25569;  // 1970-01-01 as a date-time value

std::time_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  return timegm(&utc);
}

struct SetCase {
  const char* Zone;
  TDateTime Local;
  std::time_t UtcSecond;
  long Nanoseconds;
};

class SystemClockSetTest : public testing::TestWithParam<SetCase> {
protected:
  void SetUp() override { ClockSetInterceptor::Reset(); }
  void TearDown() override { ClockSetInterceptor::Reset(); }
};

// The real clock path down to clock_settime, which this binary records instead of running.
TEST_P(SystemClockSetTest, GivesTheKernelTheUtcMomentOfTheLocalTime) {
  const SetCase& c = GetParam();
  const ScopedTimeZone zone(c.Zone);

  EXPECT_TRUE(IndySetLocalTime(c.Local));

  const auto calls = ClockSetInterceptor::Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Value.tv_sec, c.UtcSecond);
  EXPECT_EQ(calls[0].Value.tv_nsec, c.Nanoseconds);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, SystemClockSetTest,
    testing::Values(SetCase{"UTC0", MakeDateTime(2030, 1, 2, 3, 4, 5, 678), UtcSeconds(2030, 1, 2, 3, 4, 5), 678000000},
                    SetCase{"XXX-8", MakeDateTime(2030, 1, 2, 3, 4, 5, 678), UtcSeconds(2030, 1, 1, 19, 4, 5),
                            678000000},
                    // Daylight saving all year: five hours west, less one.
                    SetCase{"AAA5BBB,J1/0,J365/25", MakeDateTime(2030, 7, 1, 12, 0, 0, 0),
                            UtcSeconds(2030, 7, 1, 16, 0, 0), 0},
                    // Rounded to the nearest millisecond, into the next day.
                    SetCase{"UTC0", MakeDateTime(2030, 1, 2, 0, 0, 0, 0) - 0.4 / MSecsPerDay,
                            UtcSeconds(2030, 1, 2, 0, 0, 0), 0}));

struct PrivilegeCase {
  const char* Name;
  bool Permitted;
  bool EffectiveBefore;
  bool EffectiveDuring;
  bool EffectiveAfter;
  friend void PrintTo(const PrivilegeCase& c, std::ostream* os) { *os << c.Name; }
};

class SystemClockPrivilegeRecordTest : public testing::TestWithParam<PrivilegeCase> {
protected:
  void SetUp() override { ClockSetInterceptor::Reset(); }
  void TearDown() override {
    CapabilityInterceptor::StopSimulating();
    ClockSetInterceptor::Reset();
  }
};

// The clock calls' record of the effective capability, with a stand-in for the
// process's capabilities: raised for the calls alone, and only where permitted.
TEST_P(SystemClockPrivilegeRecordTest, RaisesTheRightOnlyAroundTheClockCall) {
  const PrivilegeCase& c = GetParam();
  CapabilityInterceptor::Simulate(c.Permitted, c.EffectiveBefore);

  SysSetClock(UtcAt(2030, 1, 2, 3, 4, 5, 678), std::chrono::microseconds(1500));

  const auto calls = ClockSetInterceptor::Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].SysTimeEffective, c.EffectiveDuring);
  // The kernel told the clock is synchronised, under the same raise.
  const auto statusCalls = ClockSetInterceptor::StatusCalls();
  ASSERT_EQ(statusCalls.size(), 1u);
  EXPECT_EQ(statusCalls[0].SysTimeEffective, c.EffectiveDuring);
  EXPECT_EQ(CapabilityInterceptor::Effective(), c.EffectiveAfter);
}

INSTANTIATE_TEST_SUITE_P(
    States, SystemClockPrivilegeRecordTest,
    testing::Values(PrivilegeCase{"permittedNotEffective", true, false, true, false},
                    PrivilegeCase{"alreadyEffective", true, true, true, true},
                    // The call is made, and the kernel refuses it.
                    PrivilegeCase{"notPermitted", false, false, false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

struct StepCase {
  const char* Name;
  std::chrono::nanoseconds ReadBeforeTheTime;  // the instant minus the reading it was worked out from
  std::time_t Seconds;
  long Nanoseconds;
};

class SystemClockStepTest : public testing::TestWithParam<StepCase> {
protected:
  void SetUp() override { ClockSetInterceptor::Reset(); }
  void TearDown() override { ClockSetInterceptor::Reset(); }
};

// An instant with the reading it was worked out from becomes a step by the difference,
// in the kernel's form: whole seconds rounded down and a non-negative nanosecond part.
TEST_P(SystemClockStepTest, StepsTheClockByTheInstantLessItsReading) {
  const StepCase& c = GetParam();
  const TUtcTime time = UtcAt(2030, 1, 2, 3, 4, 5, 678);
  const TClockSetting setting = SysSetClock(time, 1500us, time - c.ReadBeforeTheTime);

  EXPECT_TRUE(setting.Set);
  const auto calls = ClockSetInterceptor::Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].Step);
  EXPECT_EQ(calls[0].Value.tv_sec, c.Seconds);
  EXPECT_EQ(calls[0].Value.tv_nsec, c.Nanoseconds);
  EXPECT_EQ(ClockSetInterceptor::StatusCalls().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Steps, SystemClockStepTest,
                         testing::Values(StepCase{"fiveSecondsForward", 5s, 5, 0},
                                         StepCase{"fiveSecondsBack", -5s, -5, 0},
                                         StepCase{"underAMillisecondBack", -300us, -1, 999700000},
                                         StepCase{"aNanosecondForward", 1ns, 0, 1},
                                         StepCase{"monthsBack", -24h * 120 - 1500ms, -10368002, 500000000}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The real clock, with the process preempted for 30 ms between working the time out
// and the clock call, which goes to this binary's record.
class PreemptedClock final : public TLocalClock {
public:
  PreemptedClock() { SetLocalClock(this); }
  ~PreemptedClock() override { SetLocalClock(nullptr); }
  TUtcTime Read() override { return SysReadClock(); }
  TClockSetting Write(TUtcTime time, std::optional<std::chrono::microseconds> errorBound,
                      std::optional<std::chrono::system_clock::time_point> readAt) override {
    std::this_thread::sleep_for(30ms);
    CalledAt = std::chrono::system_clock::now();
    return SysSetClock(time, errorBound, readAt);
  }
  TElapsed Since(std::chrono::system_clock::time_point instant) override {
    const auto now = std::chrono::system_clock::now();
    return {now - instant, now};
  }
  std::chrono::system_clock::time_point CalledAt;
};

// Against a server 5 s ahead, the clock is stepped 5 s (to the millisecond the value is
// rounded to, and the loopback's delay) however long the process waited before the
// clock call: setting the worked-out time instead would lose the 30 ms.
TEST(SystemClockStepTest, APreemptionBeforeTheClockCallCostsNothing) {
  ClockSetInterceptor::Reset();
  const ScopedTimeZone zone("UTC0");
  const FakeNtpServer server(AnswerAhead(5s));
  PreemptedClock clock;
  TIdSNTP client;
  client.SetHost("127.0.0.1");
  client.SetPort(server.Port());

  ASSERT_TRUE(client.SyncTime());

  const auto calls = ClockSetInterceptor::Calls();
  ClockSetInterceptor::Reset();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(calls[0].Step);
  const auto step = std::chrono::seconds(calls[0].Value.tv_sec) + std::chrono::nanoseconds(calls[0].Value.tv_nsec);
  EXPECT_LT(std::chrono::abs(step - 5s), 5ms) << "stepped by " << std::chrono::duration<double>(step).count() << " s";
}

// Both ways to the kernel: a time to set, and a step (by nothing) from a reading.
TEST(SystemClockRefusalTest, ProcessWithoutTheRightToSetTheClockGetsFalse) {
  if (ClockSetInterceptor::HoldsSysTime(CAP_PERMITTED))
    GTEST_SKIP() << "this process may set the clock; run the suite through `make test`";
  for (const bool step : {false, true}) {
    SCOPED_TRACE(step ? "step" : "set");
    ClockSetInterceptor::PassToKernel(true);
    const TUtcTime now = SysReadClock();
    const std::optional<std::chrono::system_clock::time_point> readAt =
        step ? std::optional(std::chrono::system_clock::time_point(now)) : std::nullopt;
    const bool set = SysSetClock(now, std::chrono::microseconds(1500), readAt).Set;
    const auto calls = ClockSetInterceptor::Calls();
    const auto statusCalls = ClockSetInterceptor::StatusCalls();
    ClockSetInterceptor::Reset();
    EXPECT_FALSE(set);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Step, step);
    EXPECT_TRUE(statusCalls.empty());
  }
}

// What a child process in a new user namespace finds. There it may hold CAP_SYS_TIME,
// while the kernel still refuses to set the clock or its status: that takes the
// capability in the first user namespace.
enum PrivilegeOutcome : int {
  RaisedOnlyAroundTheCall = 0,
  NoUserNamespace,
  NotPermittedInTheNamespace,
  EffectiveBefore,
  NoCall,
  NotEffectiveDuring,
  EffectiveAfter,
  ReportedSet,
  StatusAfterARefusedSet,
  ReportedNotSet,
  ReportedStatusTaken,
};

// Which call reaches the kernel: the clock's (which the kernel refuses, so no status
// call may follow), or the status call after a clock call that this program answers.
enum class TRealCall { Clock, Status };

PrivilegeOutcome CallTheKernelInAUserNamespace(TRealCall real) {
  if (unshare(CLONE_NEWUSER) != 0) return NoUserNamespace;
  // Permitted but not effective, as for the installed program.
  cap_t caps = cap_get_proc();
  const cap_value_t sysTime = CAP_SYS_TIME;
  const bool lowered =
      caps != nullptr && cap_set_flag(caps, CAP_EFFECTIVE, 1, &sysTime, CAP_CLEAR) == 0 && cap_set_proc(caps) == 0;
  cap_free(caps);
  if (!lowered || !ClockSetInterceptor::HoldsSysTime(CAP_PERMITTED)) return NotPermittedInTheNamespace;
  if (ClockSetInterceptor::HoldsSysTime(CAP_EFFECTIVE)) return EffectiveBefore;

  ClockSetInterceptor::Reset();
  if (real == TRealCall::Clock)
    ClockSetInterceptor::PassToKernel(true);
  else
    ClockSetInterceptor::PassStatusToKernel(true);
  const TClockSetting setting = SysSetClock(SysReadClock(), std::chrono::microseconds(1500));
  const auto calls = ClockSetInterceptor::Calls();
  const auto statusCalls = ClockSetInterceptor::StatusCalls();
  if (calls.size() != 1) return NoCall;
  if (!calls[0].SysTimeEffective) return NotEffectiveDuring;
  if (ClockSetInterceptor::HoldsSysTime(CAP_EFFECTIVE)) return EffectiveAfter;
  if (real == TRealCall::Clock) {
    if (setting.Set) return ReportedSet;
    return statusCalls.empty() ? RaisedOnlyAroundTheCall : StatusAfterARefusedSet;
  }
  if (!setting.Set) return ReportedNotSet;
  if (statusCalls.size() != 1) return NoCall;
  if (!statusCalls[0].SysTimeEffective) return NotEffectiveDuring;
  if (setting.HardwareClock.rfind("hardware clock not told: ", 0) != 0) return ReportedStatusTaken;
  return RaisedOnlyAroundTheCall;
}

class SystemClockPrivilegeTest : public testing::TestWithParam<TRealCall> {};

TEST_P(SystemClockPrivilegeTest, RaisesTheRightOnlyAroundTheCallsToTheKernel) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) _exit(CallTheKernelInAUserNamespace(GetParam()));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == NoUserNamespace) GTEST_SKIP() << "this system allows no new user namespace";
  EXPECT_EQ(WEXITSTATUS(status), RaisedOnlyAroundTheCall);
}

INSTANTIATE_TEST_SUITE_P(Calls, SystemClockPrivilegeTest, testing::Values(TRealCall::Clock, TRealCall::Status),
                         [](const auto& info) { return info.param == TRealCall::Clock ? "clock" : "status"; });

TEST(SystemClockReadTest, ReadsTheLocalWallClock) {
  const ScopedTimeZone zone("XXX-8");
  const std::int64_t localMs = DateTimeToMilliseconds(Now());
  const std::int64_t utcMs = localMs - UnixEpochDay * MSecsPerDay - 8 * 3600000LL;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  EXPECT_NEAR(static_cast<double>(utcMs), now.tv_sec * 1000.0 + now.tv_nsec / 1e6, 1000.0);
}

}  // namespace
