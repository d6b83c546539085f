#include <gtest/gtest.h>

#include <sys/capability.h>

#include <ctime>

#include "ClockSetInterceptor.h"
#include "TestSupport.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdSysTime.h"

namespace {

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
  EXPECT_EQ(calls[0].tv_sec, c.UtcSecond);
  EXPECT_EQ(calls[0].tv_nsec, c.Nanoseconds);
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

// Whether the kernel would let this process set the clock (with the right raised).
bool MaySetTheClock() {
  cap_t caps = cap_get_proc();
  cap_flag_value_t permitted = CAP_SET;
  if (caps != nullptr) cap_get_flag(caps, CAP_SYS_TIME, CAP_PERMITTED, &permitted);
  cap_free(caps);
  return permitted == CAP_SET;
}

TEST(SystemClockRefusalTest, ProcessWithoutTheRightToSetTheClockGetsFalse) {
  if (MaySetTheClock()) GTEST_SKIP() << "this process may set the clock; run the suite through `make test`";
  ClockSetInterceptor::PassToKernel(true);
  const bool set = SysSetLocalTime(SysGetLocalTime());
  ClockSetInterceptor::Reset();
  EXPECT_FALSE(set);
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
