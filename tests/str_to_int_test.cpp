#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sntp/IdException.h"
#include "sntp/StrToInt.h"

namespace {

struct IntCase {
  std::string Text;
  std::optional<int> Value;  // nullopt: not a valid integer
};

class StrToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, TakesDecimalIntegersAndNamesTheTextItRejects) {
  const IntCase& c = GetParam();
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

}  // namespace
