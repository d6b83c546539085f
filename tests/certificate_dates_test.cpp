/*
 * Checks a certificate's validity period at its two edges, and the advice text for a clock that
 * reads later than the periods shown. Both tests use the December period. The advice is compared
 * as a whole string, so a change of wording there must be repeated here.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "sntp/tls/IdCertificateDates.h"

namespace {

using namespace std::chrono;

constexpr sys_seconds At(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0) {
  return sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute) + seconds(second);
}

const TCertificateValidity December{At(2026, 12, 14, 10, 0, 0), At(2026, 12, 16, 10, 0, 0)};

struct HoldsCase {
  const char* Name;
  sys_seconds At;
  bool Holds;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
  // struct's raw bytes.
  friend void PrintTo(const HoldsCase& c, std::ostream* os) { *os << c.Name; }
};

class ValidityTest : public testing::TestWithParam<HoldsCase> {};

// A certificate is valid from its first second to its last, both included.
TEST_P(ValidityTest, HoldsFromItsFirstSecondToItsLast) { EXPECT_EQ(December.Holds(GetParam().At), GetParam().Holds); }

// One second is the finest step sys_seconds holds, so an end wrongly left out fails firstSecond or
// lastSecond. The names become part of the test names, so they must be unique, without spaces.
INSTANTIATE_TEST_SUITE_P(Edges, ValidityTest,
                         testing::Values(HoldsCase{"aSecondBefore", December.From - seconds(1), false},
                                         HoldsCase{"firstSecond", December.From, true},
                                         HoldsCase{"lastSecond", December.Until, true},
                                         HoldsCase{"aSecondAfter", December.Until + seconds(1), false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The advice gives each certificate's own dates, from its start to its end, and names a
// certificate that two servers showed once.
TEST(CertificateDatesAdviceTest, NamesEachCertificateOnceWithItsOwnDates) {
  const TCertificateValidity january{At(2027, 1, 2), At(2027, 3, 31)};
  // The repeat comes after b.example, so dropping only adjacent duplicates would not pass.
  const std::vector<TCertificateDatesOf> shown{
      {"a.example", December}, {"b.example", january}, {"a.example", December}};

  // The reading 10:00:59 appears as 10:00: seconds are cut off, not rounded.
  EXPECT_EQ(CertificateDatesAdvice(At(2028, 1, 19, 10, 0, 59), shown),
            "This computer's clock reads 2028-01-19 10:00 UTC; the certificate of a.example is valid from 2026-12-14 "
            "to 2026-12-16; the certificate of b.example is valid from 2027-01-02 to 2027-03-31. If this clock is "
            "wrong, sync from three or more NTS servers (they can set a clock that is far off) or once from a plain "
            "server.");
}

}  // namespace
