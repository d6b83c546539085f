#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "LinuxTestSupport.h"
#include "LookupInterceptor.h"
#include "sntp/IdException.h"
#include "sntp/IdHost.h"

namespace {

// Resolves a name in a network of its own, so no query leaves this machine: "address
// N" or "error N <message>"; empty where the child crashed or hung.
std::string ResolveOffline(const std::string& host) {
  return InANetworkOfItsOwn([&]() -> std::string {
    try {
      return "address " + AddressText(ResolveHost(host));
    } catch (const EIdSocketError& error) {
      return "error " + std::to_string(error.LastError()) + " " + error.Message();
    }
  });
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
