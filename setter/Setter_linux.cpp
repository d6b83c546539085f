// quorvel-set-time, the only program that holds the right to set the clock (the file
// capability cap_sys_time=p; root and the group quorvel alone may start it). Quorvel
// starts it for each step with a socket as its standard input: it reads one request,
// checks it field by field, steps the clock, writes what it did and for whom to the
// system log, and answers on the same socket. What it was started with is cleared
// first; it reads no argument, no variable and no file.

#include <poll.h>
#include <pwd.h>
#include <sys/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "setter/SetTimeRequest.h"
#include "setter/StepClock.h"

namespace {

constexpr int RequestSocket = 0;
// A caller that sends nothing, or not all, is not waited for longer, in all.
constexpr int RequestWaitMs = 5000;

// Keeps, of every capability, CAP_SYS_TIME alone, permitted where it was and never
// effective (StepClock raises it around its calls), or none at all.
bool KeepCapabilities(bool sysTime) {
  cap_t current = cap_get_proc();
  cap_flag_value_t permitted = CAP_CLEAR;
  const bool read = current != nullptr && cap_get_flag(current, CAP_SYS_TIME, CAP_PERMITTED, &permitted) == 0;
  cap_free(current);
  cap_t kept = cap_init();
  const cap_value_t sysTimeValue = CAP_SYS_TIME;
  const bool made =
      read && kept != nullptr &&
      (!sysTime || permitted == CAP_CLEAR || cap_set_flag(kept, CAP_PERMITTED, 1, &sysTimeValue, CAP_SET) == 0);
  const bool set = made && cap_set_proc(kept) == 0;
  cap_free(kept);
  return set;
}

// Nothing the caller chose reaches what follows: the environment, descriptors beyond
// the socket and the standard output and error, signal dispositions and the signal
// mask, the file mode mask, the working folder, and every capability but the one.
bool ClearInheritance() {
  clearenv();
  const bool closed = close_range(3, ~0U, 0) == 0;
  for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  umask(077);
  return closed && chdir("/") == 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0 && KeepCapabilities(true);
}

// What comes before the caller ends its sending, to one byte more than a request, so
// that a longer one is seen; whatever did not come in time is missing.
std::vector<std::uint8_t> ReadRequest() {
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[SetTimeRequestSize + 1];
  pollfd wait{RequestSocket, POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RequestWaitMs);
  const auto left = [&] {
    const auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(rest.count(), 0));
  };
  while (bytes.size() <= SetTimeRequestSize && poll(&wait, 1, left()) > 0) {
    const ssize_t got = recv(RequestSocket, chunk, SetTimeRequestSize + 1 - bytes.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

// Who asked: the account that started the setter, and the process at the socket's end.
std::string Caller() {
  const uid_t uid = getuid();
  passwd entry{};
  passwd* found = nullptr;
  char names[1024];
  std::string who = "uid " + std::to_string(uid);
  ucred peer{};
  socklen_t length = sizeof peer;
  if (getsockopt(RequestSocket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0)
    who += ", process " + std::to_string(peer.pid);
  if (getpwuid_r(uid, &entry, names, sizeof names, &found) == 0 && found != nullptr)
    return std::string(found->pw_name) + " (" + who + ")";
  return who;
}

// Reads the request, and steps the clock by it (`step`) where it is sound.
TSetTimeAnswer Serve(std::chrono::nanoseconds& step) {
  const std::vector<std::uint8_t> bytes = ReadRequest();
  const auto checked = ReadSetTimeRequest(bytes, std::chrono::system_clock::now(),
                                          std::chrono::sys_seconds(std::chrono::seconds(QUORVEL_BUILD_TIME)));
  if (const std::string* refusal = std::get_if<std::string>(&checked)) return {false, *refusal};
  const TSetTimeRequest& request = std::get<TSetTimeRequest>(checked);
  step = request.Step;
  return StepClock(request);
}

}  // namespace

int main() {
  struct stat socket {};
  const bool fromProgram = fstat(RequestSocket, &socket) == 0 && S_ISSOCK(socket.st_mode);
  const bool cleared = ClearInheritance();
  openlog(SetterName, LOG_PID, LOG_AUTHPRIV);
  if (!fromProgram) {
    KeepCapabilities(false);
    syslog(LOG_WARNING, "refused %s: its standard input is not Quorvel's socket", Caller().c_str());
    return 2;
  }
  std::chrono::nanoseconds step{};
  const TSetTimeAnswer answer =
      cleared ? Serve(step) : TSetTimeAnswer{false, "it could not clear what it was started with"};
  // Nothing more needs a right: the name of the caller is looked up without one.
  KeepCapabilities(false);
  const std::string who = Caller();
  if (answer.Done)
    syslog(LOG_NOTICE, "stepped the clock by %s for %s; %s", StepText(step).c_str(), who.c_str(), answer.Words.c_str());
  else
    syslog(LOG_WARNING, "refused to step the clock for %s: %s", who.c_str(), answer.Words.c_str());
  const auto encoded = EncodeSetTimeAnswer(answer);
  send(RequestSocket, encoded.data(), encoded.size(), MSG_NOSIGNAL);
  return answer.Done ? 0 : 1;
}
