/*
 * Defines getaddrinfo in the test binary, ahead of the C library's, and swaps the test names for
 * literal addresses before passing the call on, so those names cause no query. The Scoped classes
 * set the shared state here and reset it when they end. They hold plain flags and one map, not a
 * stack: when two of a kind overlap, the end of either ends the effect of both.
 */
#include "LookupInterceptor.h"

#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace {

// Lookups may run on other threads than the test, so these three are atomic; the log, the counter
// and the named addresses below are guarded by logLock.
std::atomic<std::chrono::milliseconds::rep> delayMs{0};
std::atomic<bool> answerEveryName{false};
std::atomic<bool> vanished{false};

// The lookups a ScopedLookupLog keeps.
std::mutex logLock;
bool logging = false;
std::vector<std::string> names;
// Counts lookups of MovingHost whether or not a log is kept; a new ScopedLookupLog sets it back to
// 0.
int movingLookups = 0;

// The names a test gave an address (ScopedNamedAddresses).
std::map<std::string, std::string> named;

// A name as asked, with or without its final dot.
bool Is(const char* node, const char* name) {
  if (node == nullptr) return false;
  const std::size_t length = std::strlen(name);
  // The match of the first part proves node is long enough for node[length]. "moving.test" and
  // "moving.test." match, "moving.test.org" doesn't; letter case counts.
  return std::strncmp(node, name, length) == 0 && (node[length] == '\0' || std::strcmp(node + length, ".") == 0);
}

// Notes the lookup, and tells whether MovingHost has been asked before.
bool NoteLookup(const char* node) {
  const std::lock_guard guard(logLock);
  if (logging && node != nullptr) names.emplace_back(node);
  // The counter moves for MovingHost alone: the first lookup compares 0 and gives false, the
  // second compares 1 and gives true. Separate IPv4 and IPv6 lookups count as two.
  return Is(node, MovingHost) && movingLookups++ > 0;
}

// The address of a name given one, if it is.
std::optional<std::string> NamedAddress(const char* node) {
  if (node == nullptr) return std::nullopt;
  {
    const std::lock_guard guard(logLock);
    for (const auto& [name, address] : named)
      if (Is(node, name.c_str())) return address;
  }
  // Consulted only after the map, so a test's own address wins over the environment's.
  const char* const fromEnvironment = std::getenv("QUORVEL_TEST_ADDRESSES");
  std::istringstream pairs(fromEnvironment != nullptr ? fromEnvironment : "");
  std::string pair;
  while (pairs >> pair) {
    const std::size_t equals = pair.find('=');
    if (equals != std::string::npos && Is(node, pair.substr(0, equals).c_str())) return pair.substr(equals + 1);
  }
  return std::nullopt;
}

}  // namespace

namespace LookupInterceptor {

// Stays in force until the next call; no scope resets it.
void SetDelay(std::chrono::milliseconds delay) { delayMs = delay.count(); }

ScopedLookupLog::ScopedLookupLog() {
  const std::lock_guard guard(logLock);
  logging = true;
  names.clear();
  movingLookups = 0;
}

ScopedLookupLog::~ScopedLookupLog() {
  const std::lock_guard guard(logLock);
  logging = false;
}

std::vector<std::string> ScopedLookupLog::Names() const {
  const std::lock_guard guard(logLock);
  return names;
}

ScopedAnswerEveryName::ScopedAnswerEveryName() { answerEveryName = true; }
ScopedAnswerEveryName::~ScopedAnswerEveryName() { answerEveryName = false; }

ScopedNamedAddresses::ScopedNamedAddresses(std::map<std::string, std::string> addresses) {
  const std::lock_guard guard(logLock);
  named = std::move(addresses);
}

ScopedNamedAddresses::~ScopedNamedAddresses() {
  const std::lock_guard guard(logLock);
  named.clear();
}

ScopedNameTakenAway::ScopedNameTakenAway() { vanished = true; }
ScopedNameTakenAway::~ScopedNameTakenAway() { vanished = false; }

}  // namespace LookupInterceptor

extern "C" int getaddrinfo(const char* __restrict node, const char* __restrict service,
                           const addrinfo* __restrict hints, addrinfo** __restrict result) {
  using Function = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  // RTLD_NEXT finds the definition after this one, the C library's; a plain call by name would
  // come back here.
  static const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "getaddrinfo"));
  const int family = hints != nullptr ? hints->ai_family : AF_UNSPEC;
  // Noted before node is rewritten, so the log holds the name as asked.
  const bool movedOn = NoteLookup(node);
  const std::optional<std::string> address = NamedAddress(node);
  if (address) {
    if (family == AF_INET6) return EAI_NODATA;
    // Points into address, which lives until the call at the end returns.
    node = address->c_str();
  } else if (Is(node, MovingHost)) {
    node = movedOn ? "127.0.0.2" : "127.0.0.1";
  } else if (Is(node, SlowLookupHost) || Is(node, SilentResolverHost)) {
    // No lock is held while sleeping, so a slow lookup doesn't delay others.
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
    if (Is(node, SilentResolverHost)) return EAI_AGAIN;
    node = "127.0.0.1";
  } else if (Is(node, IPv6OnlyHost)) {
    if (family == AF_INET) return EAI_NODATA;
    node = "::1";
  } else if (Is(node, DualStackHost)) {
    node = family == AF_INET6 ? "::1" : "127.0.0.1";
  } else if (Is(node, FarIPv4Host)) {
    node = family == AF_INET6 ? "::1" : "192.0.2.1";
  } else if (Is(node, MissingHost) || (Is(node, VanishingHost) && vanished)) {
    return EAI_NONAME;
  } else if (Is(node, VanishingHost)) {
    node = "127.0.0.1";
  } else if (answerEveryName && node != nullptr && (hints == nullptr || !(hints->ai_flags & AI_NUMERICHOST))) {
    // Not reached with AI_NUMERICHOST, by which a caller asks whether a text is a literal address;
    // an answer there would make every name look like one.
    node = family == AF_INET6 ? "::1" : "127.0.0.1";
  }
  return next(node, service, hints, result);
}
