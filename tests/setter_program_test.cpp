// The clock setter as a program: the tests' copy of quorvel-set-time, whose kernel
// calls are recorded instead of made (SetterClockRecorder), started as the program
// starts it, with requests written here byte by byte. As root, each run has a mount
// namespace of its own whose /dev/log is a socket of the test's, so that what the setter
// writes to the system log is read back.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "setter/SetTimeRequest.h"

namespace {

using namespace std::chrono_literals;

std::string Beside(const std::string& name) {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder(self, length > 0 ? static_cast<std::size_t>(length) : 0);
  return folder.erase(folder.rfind('/') + 1) + name;
}

class TempFolder {
public:
  TempFolder() {
    char folder[] = "/tmp/quorvel-setter-test-XXXXXX";
    if (mkdtemp(folder) != nullptr) Path = folder;
  }
  ~TempFolder() {
    if (std::system(("rm -rf '" + Path + "'").c_str()) != 0) ADD_FAILURE() << "could not remove " << Path;
  }
  std::string Path;
};

struct TSetterRun {
  std::vector<std::uint8_t> Answer;
  int Status = -1;
  std::vector<std::string> LogLines;      // what it wrote to the system log (as root)
  std::vector<std::string> RecordedSteps;  // the steps it asked of the kernel's clock
};

// Runs the setter with `request` on its standard input, a socket (or, with
// `throughAPipe`, a pipe), with a variable and a descriptor it must not keep.
TSetterRun RunSetter(const std::vector<std::uint8_t>& request, bool throughAPipe = false) {
  const TempFolder scratch;
  const bool root = geteuid() == 0;
  const std::string logPath = scratch.Path + "/log";
  const int logSocket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  logPath.copy(address.sun_path, sizeof address.sun_path - 1);
  if (root) bind(logSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int ends[2];
  TSetterRun run;
  if ((throughAPipe ? pipe2(ends, O_CLOEXEC) : socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends)) != 0) {
    ADD_FAILURE() << "no way to the setter";
    return run;
  }
  const int kept = open("/dev/null", O_RDONLY);  // inherited, as a careless caller's would be
  const std::string setter = Beside("quorvel-set-time-recording");
  const std::string recordedPath = scratch.Path + "/calls";
  std::string clockLog = "QUORVEL_CLOCK_LOG=" + recordedPath;
  std::string stray = "QUORVEL_STRAY=1";
  char* environment[] = {clockLog.data(), stray.data(), nullptr};
  const int childEnd = throughAPipe ? ends[0] : ends[1];
  const pid_t child = fork();
  if (child == 0) {
    if (root && (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("none", "/dev", "tmpfs", 0, nullptr) != 0 ||
                 close(open("/dev/log", O_CREAT | O_WRONLY, 0600)) != 0 ||
                 mount(logPath.c_str(), "/dev/log", nullptr, MS_BIND, nullptr) != 0))
      _exit(126);
    dup2(childEnd, 0);
    execle(setter.c_str(), setter.c_str(), nullptr, environment);
    _exit(127);
  }
  close(kept);
  close(childEnd);
  const int ours = throughAPipe ? ends[1] : ends[0];
  if (!request.empty() && write(ours, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
    ADD_FAILURE() << "the request was not sent whole";
  if (throughAPipe) close(ours);
  else shutdown(ours, SHUT_WR);
  std::array<std::uint8_t, 512> chunk{};
  for (ssize_t got; !throughAPipe && (got = read(ours, chunk.data(), chunk.size())) > 0;)
    run.Answer.insert(run.Answer.end(), chunk.begin(), chunk.begin() + got);
  if (!throughAPipe) close(ours);
  int status = 0;
  waitpid(child, &status, 0);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  char line[1024];
  for (ssize_t got; (got = recv(logSocket, line, sizeof line, 0)) > 0;) run.LogLines.emplace_back(line, got);
  close(logSocket);
  std::ifstream recorded(recordedPath);
  for (std::string call; std::getline(recorded, call);)
    if (call.rfind("step ", 0) == 0) run.RecordedSteps.push_back(call);
  return run;
}

std::vector<std::uint8_t> Request(std::chrono::nanoseconds step) {
  const auto bytes = EncodeSetTimeRequest({step, 1500us});
  return {bytes.begin(), bytes.end()};
}

// The line syslog sends, without its priority, date and name: what the setter said.
std::string Said(const std::string& line) {
  const std::size_t colon = line.find("]: ");
  return colon == std::string::npos ? line : line.substr(colon + 3);
}

std::string Me() {
  const passwd* entry = getpwuid(getuid());
  // (A pipe tells no process.)
  return std::string(entry != nullptr ? entry->pw_name : "?") + " \\(uid " + std::to_string(getuid()) +
         "(, process [0-9]+)?\\)";
}

struct ProgramCase {
  const char* Name;
  std::vector<std::uint8_t> Bytes;
  bool Done;
  const char* Words;  // of the answer: how the step went, or why it was refused
  const char* Log;    // the log line's pattern, after the caller
};

class SetterProgramTest : public testing::TestWithParam<ProgramCase> {};

// A request of the program's is taken and answered; anything else is refused, said why,
// and never reaches the clock. Each of them is written to the system log with who asked.
TEST_P(SetterProgramTest, AnswersWhatItWasAskedAndLogsIt) {
  const ProgramCase& c = GetParam();
  const TSetterRun run = RunSetter(c.Bytes);

  const std::optional<TSetTimeAnswer> answer = ReadSetTimeAnswer(run.Answer);
  ASSERT_TRUE(answer) << run.Answer.size() << " bytes";
  EXPECT_EQ(answer->Done, c.Done);
  EXPECT_EQ(answer->Words, c.Words);
  EXPECT_EQ(run.Status, c.Done ? 0 : 1);
  EXPECT_EQ(run.RecordedSteps.size(), c.Done ? 1u : 0u);
  if (geteuid() != 0) GTEST_SKIP() << "reading the system log's lines needs a mount namespace (root)";
  ASSERT_EQ(run.LogLines.size(), 1u);
  const std::string expected = (c.Done ? "stepped the clock by \\+5\\.000000000 s for " + Me() + "; "
                                       : "refused to step the clock for " + Me() + ": ") +
                               c.Log;
  EXPECT_TRUE(std::regex_match(Said(run.LogLines[0]), std::regex(expected))) << run.LogLines[0];
}

std::vector<std::uint8_t> Spoiled(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t byte) {
  bytes[at] = byte;
  return bytes;
}

std::vector<std::uint8_t> Twice(std::vector<std::uint8_t> bytes) {
  bytes.insert(bytes.end(), bytes.begin(), bytes.end());
  return bytes;
}

const std::vector<std::uint8_t> FiveSeconds = Request(5s);

INSTANTIATE_TEST_SUITE_P(
    Requests, SetterProgramTest,
    testing::Values(
        ProgramCase{"sound", FiveSeconds, true, "hardware clock follows", "hardware clock follows"},
        ProgramCase{"none", {}, false, "a request of 0 bytes, not 24", "a request of 0 bytes, not 24"},
        ProgramCase{"short", std::vector<std::uint8_t>(FiveSeconds.begin(), FiveSeconds.begin() + 20), false,
                    "a request of 20 bytes, not 24", "a request of 20 bytes, not 24"},
        ProgramCase{"twice", Twice(FiveSeconds), false, "a request longer than 24 bytes",
                    "a request longer than 24 bytes"},
        ProgramCase{"notOurs", Spoiled(FiveSeconds, 0, 'X'), false, "not a request of Quorvel's",
                    "not a request of Quorvel's"},
        ProgramCase{"nanosecondsOutOfRange", Spoiled(FiveSeconds, 19, 0x7F), false,
                    "nanoseconds of 2130706432, not below 1 s", "nanoseconds of 2130706432, not below 1 s"},
        // To a day after 1970 began (the time of the cases' making, less a day and a half).
        ProgramCase{"toTheYear1970", Request(36h - std::chrono::system_clock::now().time_since_epoch()), false,
                    "a step to 1970-01-02, before this setter was built (" QUORVEL_BUILD_DAY ")",
                    "a step to 1970-01-02, before this setter was built \\(" QUORVEL_BUILD_DAY "\\)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// What the caller left it (a descriptor, a variable) is gone by the time of the step:
// the socket, the standard output and error and the recorder's own file are open.
TEST(SetterProgramClearingTest, StepsWithNothingLeftOfWhatItWasStartedWith) {
  const TSetterRun run = RunSetter(FiveSeconds);
  ASSERT_EQ(run.RecordedSteps.size(), 1u);
  EXPECT_NE(run.RecordedSteps[0].find(" descriptors=4 "), std::string::npos) << run.RecordedSteps[0];
  EXPECT_NE(run.RecordedSteps[0].find(" variables=0"), std::string::npos) << run.RecordedSteps[0];
}

// Started by hand, from a pipe or a terminal, it answers nothing and steps nothing.
TEST(SetterProgramClearingTest, StandardInputThatIsNoSocketIsRefused) {
  const TSetterRun run = RunSetter(FiveSeconds, true);
  EXPECT_EQ(run.Status, 2);
  EXPECT_TRUE(run.RecordedSteps.empty());
  if (geteuid() != 0) return;
  ASSERT_EQ(run.LogLines.size(), 1u);
  EXPECT_TRUE(std::regex_match(Said(run.LogLines[0]),
                               std::regex("refused " + Me() + ": its standard input is not Quorvel's socket")))
      << run.LogLines[0];
}

}  // namespace
