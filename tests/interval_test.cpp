#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sntp/IdException.h"
#include "ui/Interval.h"

namespace {

struct IntCase {
  std::string Text;
  std::optional<int> Value;  // nullopt: not a valid integer
};

class StrToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, TakesDecimalIntegersAndNamesTheTextItRejects) {
  const IntCase& c = GetParam();
  EXPECT_EQ(TryStrToInt(c.Text), c.Value);
  if (c.Value) {
    EXPECT_EQ(StrToInt(c.Text), *c.Value);
    return;
  }
  try {
    StrToInt(c.Text);
    FAIL() << "took '" << c.Text << "'";
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "'" + c.Text + "' is not a valid integer value");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    testing::Values(IntCase{"5000", 5000}, IntCase{"0", 0}, IntCase{"007", 7}, IntCase{"2147483647", 2147483647},
                    IntCase{"-2147483648", -2147483647 - 1}, IntCase{"+12", 12}, IntCase{"-5", -5},
                    IntCase{"", std::nullopt}, IntCase{"2147483648", std::nullopt},
                    IntCase{"99999999999999999999", std::nullopt}, IntCase{"-", std::nullopt},
                    IntCase{" 5", std::nullopt}, IntCase{"5 ", std::nullopt}, IntCase{"12x", std::nullopt},
                    IntCase{"1e3", std::nullopt}, IntCase{"$10", std::nullopt}, IntCase{"0x10", std::nullopt},
                    IntCase{"٣", std::nullopt}));

struct KeyCase {
  char32_t Key;
  bool Allowed;
};

class IntervalKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(IntervalKeyTest, LetsThroughDigitsBackspaceAndEnterOnly) {
  EXPECT_EQ(IntervalKeyAllowed(GetParam().Key), GetParam().Allowed) << static_cast<std::uint32_t>(GetParam().Key);
}

INSTANTIATE_TEST_SUITE_P(Characters, IntervalKeyTest,
                         testing::Values(KeyCase{U'0', true}, KeyCase{U'9', true}, KeyCase{8, true},
                                         KeyCase{13, true}, KeyCase{U'/', false}, KeyCase{U':', false},
                                         KeyCase{U'-', false}, KeyCase{U'+', false}, KeyCase{U' ', false},
                                         KeyCase{U'a', false}, KeyCase{27, false}, KeyCase{127, false},
                                         KeyCase{9, false}, KeyCase{U'é', false},
                                         // An Arabic-Indic digit three is no decimal digit here.
                                         KeyCase{U'٣', false}, KeyCase{0x1F600, false}));

struct StepCase {
  const char* Name;
  std::vector<std::string> Texts;  // the field's text before each step
  std::vector<int> Directions;
  std::vector<std::optional<int>> Results;
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.Name; }
};

class IntervalArrowsTest : public testing::TestWithParam<StepCase> {};

TEST_P(IntervalArrowsTest, StepByAThousandWithinTheBounds) {
  const StepCase& c = GetParam();
  TIntervalArrows arrows;
  std::vector<std::optional<int>> results;
  for (std::size_t i = 0; i < c.Texts.size(); ++i) results.push_back(arrows.Step(c.Texts[i], c.Directions[i]));
  EXPECT_EQ(results, c.Results);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, IntervalArrowsTest,
    testing::Values(StepCase{"upFromTheDesignValue", {"5000"}, {+1}, {6000}},
                    StepCase{"downFromTheDesignValue", {"5000"}, {-1}, {4000}},
                    StepCase{"downHeldAtTheLowerBound", {"1"}, {-1}, {std::nullopt}},
                    StepCase{"downStopsAtTheLowerBound", {"500"}, {-1}, {1}},
                    StepCase{"upStopsAtTheUpperBound", {"999999500", "999999999"}, {+1, +1}, {999999999, std::nullopt}},
                    // Out of bounds, the number is taken at the nearest bound first.
                    StepCase{"zeroStepsFromTheLowerBound", {"0", "0"}, {-1, +1}, {std::nullopt, 1001}},
                    StepCase{"aboveTheUpperBound", {"2147483647"}, {-1}, {999998999}},
                    // No number: from where the last step left off (at first the design value).
                    StepCase{"noNumberAtFirst", {""}, {+1}, {6000}},
                    StepCase{"noNumberAfterAStep", {"7000", "12x"}, {+1, +1}, {8000, 9000}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
