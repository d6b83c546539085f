#include <gtest/gtest.h>

#include <sys/capability.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

#include "FakeNtpServer.h"
#include "LinuxTestSupport.h"
#include "RecordingSetter.h"
#include "TestSupport.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdSNTP.h"
#include "sntp/os/IdClockSetter.h"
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

class SystemClockSetTest : public testing::TestWithParam<SetCase> {};

// A local time to set, with no reading it was worked out from, becomes a step from now
// to its UTC moment: the setter, which records instead of stepping, is asked to put the
// clock there, less the few milliseconds its start takes.
TEST_P(SystemClockSetTest, StepsToTheUtcMomentOfTheLocalTime) {
  const SetCase& c = GetParam();
  const ScopedTimeZone zone(c.Zone);
  const RecordingSetter setter;

  EXPECT_TRUE(IndySetLocalTime(c.Local));

  const auto steps = setter.Steps();
  ASSERT_EQ(steps.size(), 1u);
  const auto reached = steps[0].At + steps[0].Value;
  const auto expected = std::chrono::system_clock::from_time_t(c.UtcSecond) + std::chrono::nanoseconds(c.Nanoseconds);
  EXPECT_GE(reached, expected - 1ms);
  EXPECT_LT(reached, expected + 1s);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, SystemClockSetTest,
    testing::Values(SetCase{"UTC0", MakeDateTime(2030, 1, 2, 3, 4, 5, 678), UtcSeconds(2030, 1, 2, 3, 4, 5), 678000000},
                    SetCase{"XXX-8", MakeDateTime(2030, 1, 2, 3, 4, 5, 678), UtcSeconds(2030, 1, 1, 19, 4, 5),
                            678000000},
                    // Daylight saving all year: five hours west, less one.
                    SetCase{"AAA5BBB,J1/0,J365/25", MakeDateTime(2030, 7, 1, 12, 0, 0, 0),
                            UtcSeconds(2030, 7, 1, 16, 0, 0), 0}));

struct StepCase {
  const char* Name;
  std::chrono::nanoseconds ReadBeforeTheTime;  // the instant minus the reading it was worked out from
  std::time_t Seconds;
  long Nanoseconds;
};

class SystemClockStepTest : public testing::TestWithParam<StepCase> {};

// An instant with the reading it was worked out from becomes a step by the difference,
// which reaches the kernel, through the setter, in its form: whole seconds rounded
// down and a non-negative nanosecond part. The error bound goes with it.
TEST_P(SystemClockStepTest, StepsTheClockByTheInstantLessItsReading) {
  const StepCase& c = GetParam();
  const RecordingSetter setter;
  const auto now = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
  const TUtcTime time(now.time_since_epoch());
  const TClockSetting setting = LocalClock().Write(time, 1500us, time - c.ReadBeforeTheTime);

  EXPECT_TRUE(setting.Set);
  EXPECT_EQ(setting.HardwareClock, "hardware clock follows");
  const auto steps = setter.Steps();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].Value, std::chrono::seconds(c.Seconds) + std::chrono::nanoseconds(c.Nanoseconds));
  const auto statusCalls = setter.StatusCalls();
  ASSERT_EQ(statusCalls.size(), 1u);
  EXPECT_EQ(statusCalls[0].MaxError, 1500);
}

INSTANTIATE_TEST_SUITE_P(Steps, SystemClockStepTest,
                         testing::Values(StepCase{"fiveSecondsForward", 5s, 5, 0},
                                         StepCase{"fiveSecondsBack", -5s, -5, 0},
                                         StepCase{"underAMillisecondBack", -300us, -1, 999700000},
                                         StepCase{"aNanosecondForward", 1ns, 0, 1},
                                         StepCase{"monthsForward", 24h * 120 + 1500ms, 10368001, 500000000}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The real clock, with the process preempted for 30 ms between working the time out
// and the clock call.
class PreemptedClock final : public TLocalClock {
public:
  PreemptedClock() { SetLocalClock(this); }
  ~PreemptedClock() override { SetLocalClock(nullptr); }
  TUtcTime Read() override { return SysReadClock(); }
  TClockSetting Write(TUtcTime time, std::optional<std::chrono::microseconds> errorBound,
                      std::optional<std::chrono::system_clock::time_point> readAt) override {
    std::this_thread::sleep_for(30ms);
    SetLocalClock(nullptr);
    const TClockSetting setting = LocalClock().Write(time, errorBound, readAt);
    SetLocalClock(this);
    return setting;
  }
  TElapsed Since(std::chrono::system_clock::time_point instant) override {
    const auto now = std::chrono::system_clock::now();
    return {now - instant, now};
  }
};

// Against a server 5 s ahead, the clock is stepped 5 s (to the millisecond the value is
// rounded to, and the loopback's delay) however long the process waited before the
// clock call, and however long the setter takes to start: setting the worked-out time
// instead would lose the 30 ms.
TEST(SystemClockStepTest, APreemptionBeforeTheClockCallCostsNothing) {
  const ScopedTimeZone zone("UTC0");
  const FakeNtpServer server(AnswerAhead(5s));
  const RecordingSetter setter;
  PreemptedClock clock;
  TIdSNTP client;
  client.SetHost("127.0.0.1");
  client.SetPort(server.Port());

  ASSERT_TRUE(client.SyncTime());

  const auto steps = setter.Steps();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_LT(std::chrono::abs(steps[0].Value - 5s), 5ms)
      << "stepped by " << std::chrono::duration<double>(steps[0].Value).count() << " s";
}

// Whether CAP_SYS_TIME is in this process's bounding set, which every program it starts
// (the setter among them) is held to; true when that can't be read.
bool BoundingSetHoldsSysTime() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("CapBnd:", 0) == 0) return ((std::stoull(line.substr(7), nullptr, 16) >> CAP_SYS_TIME) & 1) != 0;
  return true;
}

// The program's own setter, from the build, without the right: make test keeps the
// right out of reach of all it starts, so the kernel refuses the step and says why.
TEST(ClockSetterTest, SetterWithoutTheRightSaysSo) {
  if (BoundingSetHoldsSysTime())
    GTEST_SKIP() << "the setter could step this machine's clock: run the suite through `make test`";
  const std::string recording = TheTestsSetter();
  const std::string setter = recording.substr(0, recording.size() - std::string("-recording").size());
  IdUseClockSetter(setter);
  const TClockSetting setting = IdStepClock(0ns, std::nullopt);
  UseTheTestsSetter();
  EXPECT_FALSE(setting.Set);
  EXPECT_EQ(setting.Refusal, "the clock setter " + setter + " refused: it lacks the right to set the clock (CAP_SYS_TIME)");
  // In a few words, for the window's line: the right missing, not the group's rule.
  EXPECT_EQ(setting.Brief, "the clock setter lacks the right to set the clock (CAP_SYS_TIME)");
}

// A scratch folder's stand-ins for the setter, each named the setter for one case.
class SetterStandInTest : public testing::Test {
protected:
  void SetUp() override {
    char folder[] = "/tmp/quorvel-setter-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    FFolder = folder;
  }
  void TearDown() override {
    UseTheTestsSetter();
    ASSERT_EQ(std::system(("rm -rf " + FFolder).c_str()), 0);
  }
  // A script of `body` with `mode`, named the setter.
  std::string StandIn(const std::string& body, mode_t mode) {
    const std::string path = FFolder + "/quorvel-set-time";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), mode);
    IdUseClockSetter(path);
    return path;
  }
  std::string FFolder;
};

TEST_F(SetterStandInTest, SetterThatFailsSaysWhy) {
  struct Case {
    const char* Body;
    mode_t Mode;
    const char* Refusal;  // after "the clock setter PATH "
    const char* Brief;    // the few words of the window's line
  };
  for (const Case& c : {
           // Not the installed setter (its group is not quorvel): no word of the group.
           Case{"exit 0", 0644, "could not be started: Permission denied", "the clock setter could not be started"},
           // Nothing, or too little, or what is no answer of the setter's.
           Case{"exit 0", 0755, "gave no answer", "the clock setter gave no answer"},
           Case{"printf 'QVSA' >&0", 0755, "gave no answer", "the clock setter gave no answer"},
           Case{"head -c 24 <&0 > /dev/null; head -c 300 /dev/zero >&0", 0755, "gave no answer",
                "the clock setter gave no answer"},
           Case{"kill -SEGV $$", 0755, "gave no answer (it ended by signal 11)", "the clock setter gave no answer"},
       }) {
    SCOPED_TRACE(c.Body);
    const std::string path = StandIn(c.Body, c.Mode);
    const TClockSetting setting = IdStepClock(1s, std::nullopt);
    EXPECT_FALSE(setting.Set);
    EXPECT_EQ(setting.Refusal, "the clock setter " + path + " " + c.Refusal);
    EXPECT_EQ(setting.Brief, c.Brief);
  }
  IdUseClockSetter(FFolder + "/none");
  const TClockSetting missing = IdStepClock(1s, std::nullopt);
  EXPECT_EQ(missing.Refusal, "the clock setter " + FFolder + "/none is missing");
  EXPECT_EQ(missing.Brief, "the clock setter is missing");
}

TEST(SystemClockReadTest, ReadsTheLocalWallClock) {
  const ScopedTimeZone zone("XXX-8");
  const std::int64_t localMs = DateTimeToMilliseconds(Now());
  const std::int64_t utcMs = localMs - UnixEpochDay * MSecsPerDay - 8 * 3600000LL;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  EXPECT_NEAR(static_cast<double>(utcMs), now.tv_sec * 1000.0 + now.tv_nsec / 1e6, 1000.0);
}

}  // namespace
