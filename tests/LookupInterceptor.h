#pragma once
// This test binary carries its own getaddrinfo, which answers a few names as
// resolvers out there would; every other name goes to the C library's resolver, and no
// query for these names leaves the machine.

#include <chrono>
#include <map>
#include <string>
#include <vector>

// 127.0.0.1 after the delay a test sets, as a slow resolver answers.
inline constexpr char SlowLookupHost[] = "slow-lookup.test";
// After the delay a test sets, the error of a resolver that never answered.
inline constexpr char SilentResolverHost[] = "silent-resolver.test";
// ::1 and no IPv4 address, as on an IPv6-only network.
inline constexpr char IPv6OnlyHost[] = "ipv6-only.test";
// 127.0.0.1 and ::1.
inline constexpr char DualStackHost[] = "dual-stack.test";
// 192.0.2.1 (a documentation address nothing routes to in a network of its own) and ::1.
inline constexpr char FarIPv4Host[] = "far-ipv4.test";
// No address of either version: the name doesn't exist.
inline constexpr char MissingHost[] = "missing.test";
// 127.0.0.1 at its first lookup in a ScopedLookupLog, 127.0.0.2 at every later one,
// as a round-robin name answers, or one whose address changed.
inline constexpr char MovingHost[] = "moving.test";
// 127.0.0.1, and no address while a ScopedNameTakenAway lives, as a name taken out of
// its zone between two syncs.
inline constexpr char VanishingHost[] = "vanishing.test";

namespace LookupInterceptor {

void SetDelay(std::chrono::milliseconds delay);

// While it lives, the names asked are kept, in the letters asked (a final dot and
// all; the names above are answered with or without one), and MovingHost moves anew.
class ScopedLookupLog {
public:
  ScopedLookupLog();
  ~ScopedLookupLog();
  ScopedLookupLog(const ScopedLookupLog&) = delete;
  ScopedLookupLog& operator=(const ScopedLookupLog&) = delete;

  std::vector<std::string> Names() const;
};

// While it lives, every name but the ones above is 127.0.0.1 (::1 when IPv6 is asked
// for), as hosts files, other name services and Windows' resolver may answer names
// that glibc's DNS never sees.
class ScopedAnswerEveryName {
public:
  ScopedAnswerEveryName();
  ~ScopedAnswerEveryName();
  ScopedAnswerEveryName(const ScopedAnswerEveryName&) = delete;
  ScopedAnswerEveryName& operator=(const ScopedAnswerEveryName&) = delete;
};

// While it lives, each name given has the IPv4 address given and no IPv6 one, as a
// resolver that knows them answers. So have the names QUORVEL_TEST_ADDRESSES gives,
// "NAME=ADDRESS" separated by spaces, for a program that carries this getaddrinfo
// without calling it (Wine, whose Windows programs ask it through the system's).
class ScopedNamedAddresses {
public:
  explicit ScopedNamedAddresses(std::map<std::string, std::string> addresses);
  ~ScopedNamedAddresses();
  ScopedNamedAddresses(const ScopedNamedAddresses&) = delete;
  ScopedNamedAddresses& operator=(const ScopedNamedAddresses&) = delete;
};

// While it lives, VanishingHost has no address.
class ScopedNameTakenAway {
public:
  ScopedNameTakenAway();
  ~ScopedNameTakenAway();
  ScopedNameTakenAway(const ScopedNameTakenAway&) = delete;
  ScopedNameTakenAway& operator=(const ScopedNameTakenAway&) = delete;
};

}  // namespace LookupInterceptor
