/*
 * Runs argument lists through ReadCommandLine and compares the action it picks and a fragment of
 * the text it composes. Each row of the table runs as a test of its own. The rows also settle
 * precedence: help wins over a version option that came before it, and a stray argument turns even
 * a valid option into a refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/CommandLine.h"

namespace {

using TAction = TCommandLine::TAction;

struct ArgumentsCase {
  const char* Name;
  std::vector<std::string> Arguments;
  TAction Action;
  const char* Says;  // a part of what the user is told
  friend void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.Name; }
};

class ReadCommandLineTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ReadCommandLineTest, AnswersHelpAndVersionAndRefusesAnythingElse) {
  const ArgumentsCase& c = GetParam();
  const TCommandLine read = ReadCommandLine(c.Arguments);
  EXPECT_EQ(read.Action, c.Action);
  // A substring search, so the wording around the fragment can change without touching the table;
  // a miss prints the whole text.
  EXPECT_NE(read.Text.find(c.Says), std::string::npos) << read.Text;
}

// Row names become part of the test names, so they must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ReadCommandLineTest,
    testing::Values(ArgumentsCase{"none", {}, TAction::Run, ""},
                    ArgumentsCase{"version", {"--version"}, TAction::Version, "Quorvel 13.8.0.0\n"},
                    ArgumentsCase{"shortVersion", {"-v"}, TAction::Version, "Quorvel 13.8.0.0\n"},
                    ArgumentsCase{"help", {"--help"}, TAction::Help, "--version"},
                    ArgumentsCase{"helpWins", {"--version", "-h"}, TAction::Help, "--help"},
                    ArgumentsCase{"windowsHelp", {"/?"}, TAction::Help, "--help"},
                    ArgumentsCase{"unknownOption", {"--bogus"}, TAction::Refuse, "Unknown option 'bogus'."},
                    ArgumentsCase{"loneDash", {"-"}, TAction::Refuse, "Unknown option '-'."},
                    ArgumentsCase{"argument", {"extra"}, TAction::Refuse, "was given 'extra'"},
                    ArgumentsCase{"optionThenArgument", {"--version", "extra"}, TAction::Refuse, "Try 'quorvel --help'."}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
