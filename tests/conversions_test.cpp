/*
 * Checks the conversion between local date-times and NTP timestamps, which count seconds plus a
 * fraction in units of 2^-32 s. Two tables of known pairs test each direction by itself, and a
 * last suite sends a time out and back and bounds what it loses. The table and round-trip tests
 * set a time zone before they convert, because the result depends on the zone in force at the
 * call.
 */
#include <gtest/gtest.h>

#include "LinuxTestSupport.h"
#include "TestSupport.h"
#include "sntp/IdSNTP.h"

namespace {

// Calendar fields of a local time, in the order the braces in the tables fill them. Results are
// compared through TotalMilliseconds, as whole milliseconds rather than as doubles of days.
struct LocalTime {
  int Year, Month, Day, Hour, Minute, Second, Milliseconds;
  TDateTime Value() const { return MakeDateTime(Year, Month, Day, Hour, Minute, Second, Milliseconds); }
  std::int64_t TotalMilliseconds() const { return DateTimeToMilliseconds(Value()); }
};

struct ToNtpCase {
  // A POSIX zone string, whose sign runs against the usual one: minus is east of UTC, so XXX-3
  // reads 15:00 when UTC is 12:00.
  const char* Zone;
  LocalTime Local;
  std::uint32_t Second;
  std::uint32_t Fraction;
};

class DateTimeToNTPTest : public testing::TestWithParam<ToNtpCase> {};

TEST_P(DateTimeToNTPTest, GivesTheTimestampOfTheUtcMoment) {
  const ToNtpCase& c = GetParam();
  const ScopedTimeZone zone(c.Zone);
  std::uint32_t second = 0;
  std::uint32_t fraction = 0;
  TIdSNTP::DateTimeToNTP(c.Local.Value(), second, fraction);
  EXPECT_EQ(second, c.Second);
  EXPECT_EQ(fraction, c.Fraction);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, DateTimeToNTPTest,
    testing::Values(
        ToNtpCase{"UTC0", {2020, 7, 19, 12, 0, 0, 0}, 3804148800u, 0u},
        // Three hours east: the same UTC moment.
        ToNtpCase{"XXX-3", {2020, 7, 19, 15, 0, 0, 0}, 3804148800u, 0u},
        // The nearest double of .007 s lies just below it, and the fraction keeps that.
        ToNtpCase{"UTC0", {2020, 7, 19, 12, 0, 0, 7}, 3804148800u, 30064640u},
        // From 2036-02-07 06:28:16 UTC the seconds start again at 0.
        ToNtpCase{"UTC0", {2036, 2, 7, 6, 28, 16, 0}, 0u, 0u},
        ToNtpCase{"UTC0", {2040, 1, 1, 0, 0, 0, 0}, 123010304u, 0u}));

struct FromNtpCase {
  const char* Zone;
  std::uint32_t Second;
  std::uint32_t Fraction;
  LocalTime Local;
};

class NTPToDateTimeTest : public testing::TestWithParam<FromNtpCase> {};

TEST_P(NTPToDateTimeTest, GivesTheLocalTimeCutToTheMillisecond) {
  const FromNtpCase& c = GetParam();
  const ScopedTimeZone zone(c.Zone);
  EXPECT_EQ(DateTimeToMilliseconds(TIdSNTP::NTPToDateTime(c.Second, c.Fraction)), c.Local.TotalMilliseconds());
}

// What is left below a millisecond is dropped: 8589934 is 1.9999999 ms and gives 1, 30064640 is
// 6.99997 ms and gives 6. The latter is what DateTimeToNTP makes of 7 ms.
INSTANTIATE_TEST_SUITE_P(
    Vectors, NTPToDateTimeTest,
    testing::Values(
        FromNtpCase{"UTC0", 3804148800u, 0u, {2020, 7, 19, 12, 0, 0, 0}},
        FromNtpCase{"XXX-3", 3804148800u, 0u, {2020, 7, 19, 15, 0, 0, 0}},
        FromNtpCase{"XXX+6", 3804148800u, 0u, {2020, 7, 19, 6, 0, 0, 0}},
        // 2^31 / 4294967297 s is 499.9999998 ms: cut, never rounded up.
        FromNtpCase{"UTC0", 3804148800u, 0x80000000u, {2020, 7, 19, 12, 0, 0, 499}},
        FromNtpCase{"UTC0", 3804148800u, 0xFFFFFFFFu, {2020, 7, 19, 12, 0, 0, 999}},
        FromNtpCase{"UTC0", 3804148800u, 8589934u, {2020, 7, 19, 12, 0, 0, 1}},
        FromNtpCase{"UTC0", 3804148800u, 30064640u, {2020, 7, 19, 12, 0, 0, 6}},
        // Era 0 spans 1968-01-20 03:14:08 to 2036-02-07 06:28:16; a clear top bit is era 1.
        FromNtpCase{"UTC0", 0x80000000u, 0u, {1968, 1, 20, 3, 14, 8, 0}},
        FromNtpCase{"UTC0", 0xFFFFFFFFu, 0u, {2036, 2, 7, 6, 28, 15, 0}},
        FromNtpCase{"UTC0", 0u, 0u, {2036, 2, 7, 6, 28, 16, 0}},
        FromNtpCase{"UTC0", 1u, 0u, {2036, 2, 7, 6, 28, 17, 0}},
        FromNtpCase{"UTC0", 123010304u, 0u, {2040, 1, 1, 0, 0, 0, 0}}));

// No zone is set here, so the expected second 1 holds where the process runs at UTC.
TEST(NtpEraTest, HalfASecondPastTheWrapKeepsItsWholeSecond) {
  std::uint32_t second = 0;
  std::uint32_t fraction = 0;
  TIdSNTP::DateTimeToNTP(MakeDateTime(2036, 2, 7, 6, 28, 17, 500), second, fraction);
  EXPECT_EQ(second, 1u);
  // A date-time double near day 49712 moves in steps of about 0.6 microseconds, so the fraction
  // can't be exact; 8192 units are 1.9 microseconds.
  EXPECT_NEAR(fraction, 2147483648.0, 8192.0);
}

class RoundTripTest : public testing::TestWithParam<LocalTime> {};

// A trip out and back loses at most the millisecond that the cut of the fraction takes.
TEST_P(RoundTripTest, ComesBackTheSameOrOneMillisecondShort) {
  // XXX-5:30 is five and a half hours east: 06:28:16 local is then 00:58:16 UTC, so only the UTC0
  // pass puts the rows of 2036-02-07 right at the wrap.
  for (const char* zoneName : {"UTC0", "XXX-5:30"}) {
    const ScopedTimeZone zone(zoneName);
    std::uint32_t second = 0;
    std::uint32_t fraction = 0;
    TIdSNTP::DateTimeToNTP(GetParam().Value(), second, fraction);
    // Positive when the time came back earlier: 12:00:00.007 returns as .006, a loss of 1. A
    // negative value would mean it came back later than it left, which cutting can't cause.
    const std::int64_t lost =
        GetParam().TotalMilliseconds() - DateTimeToMilliseconds(TIdSNTP::NTPToDateTime(second, fraction));
    EXPECT_GE(lost, 0) << zoneName;
    EXPECT_LE(lost, 1) << zoneName;
  }
}

INSTANTIATE_TEST_SUITE_P(AcrossTheEras, RoundTripTest,
                         testing::Values(LocalTime{2020, 7, 19, 12, 0, 0, 7}, LocalTime{2036, 2, 7, 6, 28, 15, 250},
                                         LocalTime{2036, 2, 7, 6, 28, 15, 999}, LocalTime{2036, 2, 7, 6, 28, 16, 1},
                                         LocalTime{2036, 2, 7, 6, 28, 17, 500}, LocalTime{2040, 6, 1, 12, 34, 56, 789},
                                         LocalTime{2099, 12, 31, 23, 59, 59, 999}));

}  // namespace
