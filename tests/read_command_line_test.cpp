/*
 * Checks how ReadCommandLine turns a list of arguments into an action, a text for the user and,
 * for a sync, the servers and the big-step permission. Two tables drive two parameterized tests:
 * one for runs that end in the window, help, version or a refusal, the other for command lines
 * that ask for a sync. Rows share no state, so they can run in any order; a new case needs only a
 * new row with a name of its own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/CommandLine.h"

namespace {

using TAction = TCommandLine::TAction;

// Name and Says are bare pointers that the copies of a row share, so give them string literals,
// which last for the whole run.
struct ArgumentsCase {
  const char* Name;
  std::vector<std::string> Arguments;
  TAction Action;
  const char* Says;  // a part of what the user is told
  // GoogleTest finds this by argument-dependent lookup and shows the row's name in its output
  // rather than a dump of the struct's bytes.
  friend void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.Name; }
};

class ReadCommandLineTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ReadCommandLineTest, AnswersHelpAndVersionAndRefusesAnythingElse) {
  const ArgumentsCase& c = GetParam();
  const TCommandLine read = ReadCommandLine(c.Arguments);
  EXPECT_EQ(read.Action, c.Action);
  // A substring is enough, so wording around it may change without breaking the row; a failure
  // prints the whole text.
  EXPECT_NE(read.Text.find(c.Says), std::string::npos) << read.Text;
}

// Order and mixture matter in several rows: {"--version", "-h"} must give Help although the
// version was asked for first, while {"--version", "extra"} is refused despite a valid option. The
// last argument turns Name into part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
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
                    ArgumentsCase{"optionThenArgument", {"--version", "extra"}, TAction::Refuse, "Try 'quorvel --help'."},
                    ArgumentsCase{"helpOfTheSync", {"--sync", "--help"}, TAction::Help, "--allow-big-step"},
                    ArgumentsCase{"bigStepWithoutTheSync", {"--allow-big-step"}, TAction::Refuse, "goes with --sync"},
                    ArgumentsCase{"syncWithAnUnknownOption", {"--sync", "--bogus"}, TAction::Refuse, "'bogus'"},
                    // After "--" an option is an argument, which the window takes none of.
                    ArgumentsCase{"syncAfterTheEndOfOptions", {"--", "--sync"}, TAction::Refuse, "was given '--sync'"},
                    // A text that names no server is a wrong command line, in words.
                    ArgumentsCase{"syncFromNothing", {"--sync", ""}, TAction::Refuse, "no server was given"},
                    ArgumentsCase{"syncFromBlanks", {"--sync", "  ", ","}, TAction::Refuse, "no server was given"},
                    ArgumentsCase{"syncFromANtsServerWrittenWrongly", {"--sync", "nts:foo"}, TAction::Refuse,
                                  "'nts:foo' is not a server: write nts://HOST or nts://HOST:PORT"},
                    ArgumentsCase{"syncFromAWebServerWithAPath", {"--sync", "a.example", "https://b.example/time"},
                                  TAction::Refuse, "'https://b.example/time' is not a web server"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct SyncCase {
  const char* Name;
  std::vector<std::string> Arguments;
  std::optional<std::string> Servers;  // nothing: the window's kept ones
  bool AllowBigStep;
  friend void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.Name; }
};

class ReadSyncCommandLineTest : public testing::TestWithParam<SyncCase> {};

// The servers as the window's field takes them: none given are the window's kept ones,
// and several arguments are a list.
TEST_P(ReadSyncCommandLineTest, TakesTheServersAndWhetherABigStepIsAllowed) {
  const SyncCase& c = GetParam();
  const TCommandLine read = ReadCommandLine(c.Arguments);
  // AsksForSync reads the raw arguments on its own, so this keeps its answer in step with the
  // action ReadCommandLine gives for the same row.
  EXPECT_TRUE(AsksForSync(c.Arguments));
  // Stops the row here on any other action, with the text as the reason, before the sync's own
  // fields are compared.
  ASSERT_EQ(read.Action, TAction::Sync) << read.Text;
  // An expected nullopt matches only an absent value: a present but empty text would fail.
  EXPECT_EQ(read.Servers, c.Servers);
  EXPECT_EQ(read.AllowBigStep, c.AllowBigStep);
}

// Separate arguments are joined by one space, so two servers given apart and the same two in one
// argument expect the same text. In the last row "--allow-big-step" comes after "--", so it ends
// up in the server text and the permission stays false.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ReadSyncCommandLineTest,
    testing::Values(SyncCase{"theWindowsServers", {"--sync"}, std::nullopt, false},
                    SyncCase{"oneServer", {"--sync", "time.example.com"}, "time.example.com", false},
                    SyncCase{"aList", {"--sync", "nts://a.example", "nts://b.example"}, "nts://a.example nts://b.example",
                             false},
                    SyncCase{"aListInOneArgument", {"nts://a.example nts://b.example", "--sync"},
                             "nts://a.example nts://b.example", false},
                    SyncCase{"bigStepAllowed", {"--allow-big-step", "--sync", "nts://a.example"}, "nts://a.example",
                             true},
                    // "--" ends the options: a server text may then begin with '-'.
                    SyncCase{"serverAfterTheEndOfOptions", {"--sync", "--", "-odd.example", "--allow-big-step"},
                             "-odd.example --allow-big-step", false}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
