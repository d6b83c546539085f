/*
 * Checks how the text of a server list is split into servers, and how the largest set of offset
 * intervals sharing a point is chosen. Both are table-driven: each case holds an input and the
 * result expected of it, and one test body runs for every case. The input without any interval has
 * a test of its own, as it yields no agreement to compare.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sntp/IdAgreement.h"
#include "sntp/IdServerList.h"

namespace {

// PrintTo makes GoogleTest show a case by its name instead of dumping its bytes.
struct ListCase {
  const char* Name;
  const char* Text;
  std::vector<std::string> Servers;
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.Name; }
};

class ServerListTest : public testing::TestWithParam<ListCase> {};

TEST_P(ServerListTest, SplitsAtSpacesAndCommas) { EXPECT_EQ(ServerList(GetParam().Text), GetParam().Servers); }

INSTANTIATE_TEST_SUITE_P(
    Texts, ServerListTest,
    testing::Values(
        ListCase{"one", "time.example.org", {"time.example.org"}},
        ListCase{"empty", "", {}},
        ListCase{"onlySeparators", " , ,", {}},
        ListCase{"spaces", "a.example b.example", {"a.example", "b.example"}},
        ListCase{"commas", "a.example,b.example", {"a.example", "b.example"}},
        ListCase{"runsAndEnds", " a.example ,\tb.example,, c.example ", {"a.example", "b.example", "c.example"}},
        // Brackets, colons and the scheme belong to a server, never split it.
        ListCase{"everyForm",
                 "nts://[2001:db8::1]:4460, [::1] 192.0.2.1,nts://time.example:123",
                 {"nts://[2001:db8::1]:4460", "[::1]", "192.0.2.1", "nts://time.example:123"}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.Name); });

// Members are positions in Intervals, silent entries counted. Low and High bound the stretch that
// all members share, and Unique is false when another set is just as large.
struct AgreementCase {
  const char* Name;
  std::vector<std::optional<TOffsetInterval>> Intervals;
  std::vector<std::size_t> Members;
  double Low;
  double High;
  bool Unique;
  friend void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.Name; }
};

class AgreementTest : public testing::TestWithParam<AgreementCase> {};

TEST_P(AgreementTest, FindsTheLargestSetThatSharesAPoint) {
  const AgreementCase& c = GetParam();
  const std::optional<TAgreement> agreement = LargestAgreement(c.Intervals);
  // Stops the test here when there is no agreement, since the lines below dereference it.
  ASSERT_TRUE(agreement.has_value());
  EXPECT_EQ(agreement->Members, c.Members);
  EXPECT_DOUBLE_EQ(agreement->Low, c.Low);
  EXPECT_DOUBLE_EQ(agreement->High, c.High);
  EXPECT_EQ(agreement->Unique, c.Unique);
}

// Stands for a server that gave no interval. It keeps its place in the list, which is why
// silentOnesSkipped expects members 1 and 3, not 0 and 1.
constexpr std::nullopt_t Silent = std::nullopt;

// The shared stretch runs from the highest low end to the lowest high end: in liarOutside, servers
// 0 and 2 share 5 to 5.1. Among equally large sets the first is expected, with Unique false, as in
// noneMeet, where each interval stands alone and {0} is given. In tieThenLarger the last three
// share 2.6 to 2.7, which outdoes the single first one and makes the result unique again.
INSTANTIATE_TEST_SUITE_P(
    Intervals, AgreementTest,
    testing::Values(
        AgreementCase{"one", {TOffsetInterval{1, 3}}, {0}, 1, 3, true},
        AgreementCase{"allShareTheMiddle", {TOffsetInterval{0, 4}, TOffsetInterval{1, 5}, TOffsetInterval{2, 3}},
                      {0, 1, 2}, 2, 3, true},
        AgreementCase{"liarOutside", {TOffsetInterval{4.9, 5.1}, TOffsetInterval{14.9, 15.1}, TOffsetInterval{5, 5.2}},
                      {0, 2}, 5, 5.1, true},
        // Closed intervals: ends that touch share that point.
        AgreementCase{"touchingEnds", {TOffsetInterval{0, 1}, TOffsetInterval{1, 2}}, {0, 1}, 1, 1, true},
        AgreementCase{"silentOnesSkipped", {Silent, TOffsetInterval{0, 2}, Silent, TOffsetInterval{1, 3}}, {1, 3}, 1, 2,
                      true},
        // A wide interval that meets two that don't meet each other: two times, each
        // with two voices, and nothing to choose between them.
        AgreementCase{"wideOneBridgesTwo", {TOffsetInterval{0, 10}, TOffsetInterval{0, 1}, TOffsetInterval{9, 10}},
                      {0, 1}, 0, 1, false},
        AgreementCase{"noneMeet", {TOffsetInterval{0, 1}, TOffsetInterval{2, 3}}, {0}, 0, 1, false},
        // A larger set later wins over an earlier tie.
        AgreementCase{"tieThenLarger",
                      {TOffsetInterval{0, 1}, TOffsetInterval{2, 3}, TOffsetInterval{2.5, 4}, TOffsetInterval{2.6, 2.7}},
                      {1, 2, 3}, 2.6, 2.7, true}),
    [](const testing::TestParamInfo<AgreementCase>& info) { return std::string(info.param.Name); });

// An empty list and one of silent servers alone must both give no agreement at all, rather than
// one without members.
TEST(AgreementTest, NothingToAgreeOnWithoutAnInterval) {
  EXPECT_FALSE(LargestAgreement({}).has_value());
  EXPECT_FALSE(LargestAgreement({Silent, Silent}).has_value());
}

}  // namespace
