#include <gtest/gtest.h>

#include "TestSupport.h"
#include "sntp/IdDateTime.h"

namespace {

TEST(SystemTimeToDateTimeTest, CountsDaysFrom1899December30) {
  EXPECT_EQ(MakeDateTime(1899, 12, 30, 0, 0, 0, 0), 0.0);
  EXPECT_EQ(MakeDateTime(1900, 1, 1, 0, 0, 0, 0), 2.0);
  EXPECT_EQ(MakeDateTime(2020, 7, 19, 12, 0, 0, 0), 44031.5);
}

struct ToSystemTimeCase {
  TDateTime Value;
  TSystemTime Expected;
};

class DateTimeToSystemTimeTest : public testing::TestWithParam<ToSystemTimeCase> {};

TEST_P(DateTimeToSystemTimeTest, RoundsToTheNearestMillisecond) {
  EXPECT_EQ(DateTimeToSystemTime(GetParam().Value), GetParam().Expected);
}

TSystemTime At(int year, int month, int day, int dayOfWeek, int hour, int minute, int second, int ms) {
  TSystemTime time = MakeSystemTime(year, month, day, hour, minute, second, ms);
  time.wDayOfWeek = static_cast<std::uint16_t>(dayOfWeek);
  return time;
}

INSTANTIATE_TEST_SUITE_P(
    Values, DateTimeToSystemTimeTest,
    testing::Values(
        // 2020-07-19 was a Sunday.
        ToSystemTimeCase{44031.5, At(2020, 7, 19, 0, 12, 0, 0, 0)},
        // A hair below a whole millisecond is that millisecond, not the one before.
        ToSystemTimeCase{MakeDateTime(2020, 7, 19, 10, 0, 5, 0) - 1e-12, At(2020, 7, 19, 0, 10, 0, 5, 0)},
        // Less than half a millisecond before midnight is the next day.
        ToSystemTimeCase{44031 + (MSecsPerDay - 0.4) / MSecsPerDay, At(2020, 7, 20, 1, 0, 0, 0, 0)},
        // Exact halves go to the even millisecond: 42187.5 and 126562.5 ms.
        ToSystemTimeCase{1.0 / 2048, At(1899, 12, 30, 6, 0, 0, 42, 188)},
        ToSystemTimeCase{3.0 / 2048, At(1899, 12, 30, 6, 0, 2, 6, 562)},
        ToSystemTimeCase{49712.26963, At(2036, 2, 7, 4, 6, 28, 16, 32)}));

}  // namespace
