#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "sntp/IdException.h"
#include "LookupInterceptor.h"
#include "sntp/IdHost.h"

namespace {

// Resolves a name in a child process that has a network of its own with nothing in
// it, so no query leaves this machine. The child reports "address N" or
// "error N <message>"; an empty report means it crashed or hung.
std::string ResolveOffline(const std::string& host) {
  int report[2];
  if (pipe(report) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(77);
    alarm(20);
    std::string outcome;
    try {
      outcome = "address " + AddressText(ResolveHost(host));
    } catch (const EIdSocketError& error) {
      outcome = "error " + std::to_string(error.LastError()) + " " + error.Message();
    }
    [[maybe_unused]] const ssize_t written = write(report[1], outcome.data(), outcome.size());
    _exit(0);
  }
  close(report[1]);
  std::string outcome;
  char chunk[512];
  for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;) outcome.append(chunk, static_cast<std::size_t>(n));
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return "no namespace";
  return outcome;
}

struct NameCase {
  const char* Label;
  std::string Host;
};

class HostNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(HostNameTest, GivesASocketErrorWithItsTextOrAnAddress) {
  const std::string outcome = ResolveOffline(GetParam().Host);
  if (outcome == "no namespace") GTEST_SKIP() << "no network namespace can be made here";
  const bool address = outcome.rfind("address ", 0) == 0;
  const bool error = outcome.rfind("error 110", 0) == 0 && outcome.find("Socket Error # 110") != std::string::npos &&
                     outcome.back() == '.';
  EXPECT_TRUE(address || error) << GetParam().Label << ": \"" << outcome << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostNameTest,
    testing::Values(NameCase{"empty", ""}, NameCase{"blanksAround", "  time.example.org  "},
                    NameCase{"label64", std::string(64, 'a') + ".example.org"},
                    NameCase{"chars300", std::string(300, 'b')}, NameCase{"kilobytes10", std::string(10240, 'c')},
                    NameCase{"nonAscii", "zeit.bücher.example"}, NameCase{"octet256", "256.1.1.1"},
                    NameCase{"threeParts", "1.2.3"}, NameCase{"controlCharacters", "time\n\r\t.example"}),
    [](const auto& info) { return std::string(info.param.Label); });

// On a network without IPv4 routes, as an IPv6-only network is, a name that has both
// versions goes over IPv6.
TEST(HostNameTest, NameWhoseIPv4AddressHasNoRouteGoesOverIPv6) {
  const std::string outcome = ResolveOffline(FarIPv4Host);
  if (outcome == "no namespace") GTEST_SKIP() << "no network namespace can be made here";
  EXPECT_EQ(outcome, "address ::1");
}

}  // namespace
