#include "sntp/os/IdClockSetter.h"

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string_view>

#include "setter/SetTimeRequest.h"

extern char** environ;

namespace {

// The setter's answer comes at once; a setter that hangs is not waited for longer.
constexpr int AnswerWaitMs = 10000;

std::mutex chosenLock;
std::string chosenSetter;

// Beside this program (a build folder's), else where the installation puts it, seen
// from this program's folder: the same under any prefix.
std::string SetterPath() {
  {
    const std::lock_guard guard(chosenLock);
    if (!chosenSetter.empty()) return chosenSetter;
  }
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
  if (length <= 0 || length == sizeof self) return QUORVEL_INSTALLED_SETTER;
  std::string folder(self, static_cast<std::size_t>(length));
  folder.erase(folder.rfind('/') + 1);
  const std::string beside = folder + SetterName;
  if (access(beside.c_str(), F_OK) == 0) return beside;
  // "../libexec/quorvel/quorvel-set-time" from /usr/bin/ is /usr/libexec/quorvel/...
  std::string_view installed = QUORVEL_SETTER_FROM_PROGRAM;
  for (; installed.substr(0, 3) == "../" && folder.size() > 1; installed.remove_prefix(3))
    folder.erase(folder.rfind('/', folder.size() - 2) + 1);
  return folder + std::string(installed);
}

std::string AccountName() {
  passwd entry{};
  passwd* found = nullptr;
  char names[1024];
  if (getpwuid_r(getuid(), &entry, names, sizeof names, &found) == 0 && found != nullptr) return found->pw_name;
  return "NAME";
}

TClockSetting Refused(std::string why, std::string brief) { return {false, {}, std::move(why), std::move(brief)}; }

// Why the setter could not be started. The installed one is for root and the group
// quorvel alone, so the system refuses anyone else.
TClockSetting NotStarted(const std::string& setter, int error) {
  if (error == ENOENT) return Refused("the clock setter " + setter + " is missing", "the clock setter is missing");
  struct stat file {};
  const group* quorvel = getgrnam("quorvel");
  if ((error == EACCES || error == EPERM) && quorvel != nullptr && stat(setter.c_str(), &file) == 0 &&
      file.st_gid == quorvel->gr_gid) {
    const std::string why = "only root and members of the group quorvel may set the clock: sudo adduser " +
                            AccountName() + " quorvel, then log in again";
    return Refused(why, BriefOf(why));
  }
  return Refused("the clock setter " + setter + " could not be started: " + std::strerror(error),
                 "the clock setter could not be started");
}

// Waits for what the setter answers, until it ends its answer, or for no longer than
// AnswerWaitMs; one byte more than an answer is read, so that a longer one is seen.
std::size_t ReadAnswer(int socket, std::array<std::uint8_t, SetTimeAnswerSize + 1>& answer) {
  std::size_t got = 0;
  pollfd wait{socket, POLLIN, 0};
  while (got < answer.size() && poll(&wait, 1, AnswerWaitMs) > 0) {
    const ssize_t read = recv(socket, answer.data() + got, answer.size() - got, 0);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  return got;
}

// The setter, its standard input one end of a socket pair; it clears what else it
// gets. Signals it finds as they should be, whatever this program's threads block.
int StartSetter(const std::string& setter, int socket, pid_t& child) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, socket, 0);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::string program = setter;
  char* arguments[] = {program.data(), nullptr};
  const int error = posix_spawn(&child, setter.c_str(), &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

}  // namespace

TClockSetting IdStepClock(std::chrono::nanoseconds step, std::optional<std::chrono::microseconds> errorBound) {
  const std::string setter = SetterPath();
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return Refused(std::string("the clock setter could not be reached: ") + std::strerror(errno),
                   "the clock setter could not be reached");
  pid_t child = 0;
  const int error = StartSetter(setter, ends[1], child);
  close(ends[1]);
  if (error != 0) {
    close(ends[0]);
    return NotStarted(setter, error);
  }
  const auto request = EncodeSetTimeRequest({step, errorBound});
  send(ends[0], request.data(), request.size(), MSG_NOSIGNAL);
  shutdown(ends[0], SHUT_WR);
  std::array<std::uint8_t, SetTimeAnswerSize + 1> bytes{};
  const std::size_t got = ReadAnswer(ends[0], bytes);
  close(ends[0]);
  // A setter that answered ends at once; one that didn't in time is ended.
  if (got < SetTimeAnswerSize) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const std::optional<TSetTimeAnswer> answer = ReadSetTimeAnswer(std::span(bytes.data(), got));
  if (!answer) {
    // (Ended by this program alone where it hung.)
    const bool crashed = WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL;
    const std::string ended = crashed ? " (it ended by signal " + std::to_string(WTERMSIG(status)) + ")" : "";
    return Refused("the clock setter " + setter + " gave no answer" + ended, "the clock setter gave no answer");
  }
  if (!answer->Done) return RefusedBySetter("the clock setter " + setter, answer->Words);
  return {true, answer->Words, {}, {}};
}

void IdUseClockSetter(const std::string& where) {
  const std::lock_guard guard(chosenLock);
  chosenSetter = where;
}
