#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "sntp/IdStepLedger.h"
#include "sntp/os/IdUserState.h"

namespace {

using namespace std::chrono_literals;

const std::chrono::sys_seconds Noon{std::chrono::sys_days(std::chrono::year(2027) / 1 / 3) + 12h};

struct SumCase {
  const char* Name;
  std::vector<TUnaskedChange> Changes;
  double Sum;
  friend void PrintTo(const SumCase& c, std::ostream* os) { *os << c.Name; }
};

class UnaskedSumTest : public testing::TestWithParam<SumCase> {};

// A change counts for a day either way of it: also while a clock stepped back since
// shows a time before it.
TEST_P(UnaskedSumTest, CountsTheChangesOfADayEitherWay) {
  EXPECT_DOUBLE_EQ(UnaskedChangesSum(GetParam().Changes, Noon), GetParam().Sum);
}

INSTANTIATE_TEST_SUITE_P(
    Ledgers, UnaskedSumTest,
    testing::Values(SumCase{"none", {}, 0},
                    SumCase{"withinTheDay", {{Noon - 23h, 400}, {Noon - 1h, 500}, {Noon, -100}}, 800},
                    SumCase{"aDayAgoNoMore", {{Noon - 24h, 999}, {Noon - 25h, 999}, {Noon - 1s, 1}}, 1},
                    SumCase{"aheadOfAClockSteppedBack", {{Noon + 999s, 999}, {Noon + 24h, 999}}, 999}),
    [](const testing::TestParamInfo<SumCase>& info) { return std::string(info.param.Name); });

// The file's lines read back as they were written; a line that isn't one is left out.
TEST(UnaskedChangesTextTest, ReadsBackWhatItWroteAndLeavesOutTheRest) {
  const std::vector<TUnaskedChange> changes = {{Noon, 999.25}, {Noon + 1s, -0.001}};
  EXPECT_EQ(ReadUnaskedChanges(UnaskedChangesText(changes)), changes);
  EXPECT_EQ(ReadUnaskedChanges("1798977600 12.5\nnot a line\n1798977600\n1798977600 nan\n1798977600 1 2\n\xff\n"),
            (std::vector<TUnaskedChange>{{std::chrono::sys_seconds(1798977600s), 12.5}}));
}

#if !defined(_WIN32)
// The user's own ledger, in a state folder of the test's: what one run adds, the next
// reads; a damaged file holds nothing and is written whole again.
TEST(UserStepLedgerTest, SurvivesTheRunAndADamagedFile) {
  const std::filesystem::path state = std::filesystem::temp_directory_path() / ("quorvel-ledger-" + std::to_string(getpid()));
  std::filesystem::remove_all(state);
  const char* before = std::getenv("XDG_STATE_HOME");
  const std::optional<std::string> previous = before ? std::optional<std::string>(before) : std::nullopt;
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  SetStepLedger(nullptr);
  ASSERT_EQ(UserStateFolder(), state / "quorvel");

  StepLedger().Add({Noon - 25h, 700});
  StepLedger().Add({Noon, 999});
  // The change of more than a day before the last one is gone.
  EXPECT_EQ(StepLedger().Read(), (std::vector<TUnaskedChange>{{Noon, 999}}));
  std::ofstream(state / "quorvel" / "unasked-changes") << "\x01\x02 damaged";
  EXPECT_TRUE(StepLedger().Read().empty());
  StepLedger().Add({Noon, 5});
  EXPECT_EQ(StepLedger().Read(), (std::vector<TUnaskedChange>{{Noon, 5}}));

  if (previous)
    setenv("XDG_STATE_HOME", previous->c_str(), 1);
  else
    unsetenv("XDG_STATE_HOME");
  std::filesystem::remove_all(state);
}
#endif

}  // namespace
