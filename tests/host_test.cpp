#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sntp/IdHost.h"

namespace {

struct HostCase {
  std::string Host;
  std::optional<std::uint32_t> Address;  // nullopt: goes to the resolver
};

class LiteralIPv4Test : public testing::TestWithParam<HostCase> {};

TEST_P(LiteralIPv4Test, TakesOnlyLocalhostAndDottedQuadsWithoutALookup) {
  EXPECT_EQ(LiteralIPv4(GetParam().Host), GetParam().Address) << '"' << GetParam().Host << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, LiteralIPv4Test,
    testing::Values(HostCase{"LOCALHOST", 0x7F000001}, HostCase{"localhost", 0x7F000001},
                    HostCase{"LocalHost", 0x7F000001}, HostCase{"127.0.0.9", 0x7F000009},
                    HostCase{"192.168.1.20", 0xC0A80114}, HostCase{"0.0.0.0", 0u},
                    HostCase{"255.255.255.255", 0xFFFFFFFF},
                    // Leading zeros are decimal, never octal.
                    HostCase{"010.0.0.1", 0x0A000001},
                    HostCase{"256.1.1.1", std::nullopt}, HostCase{"1.2.3", std::nullopt},
                    HostCase{"1.2.3.4.5", std::nullopt}, HostCase{"1..2.3", std::nullopt},
                    HostCase{"1.2.3.", std::nullopt}, HostCase{".1.2.3", std::nullopt},
                    HostCase{" 1.2.3.4", std::nullopt}, HostCase{"1.2.3.4 ", std::nullopt},
                    HostCase{"-1.2.3.4", std::nullopt}, HostCase{"1.2.3.0x4", std::nullopt},
                    HostCase{"99999999999.1.1.1", std::nullopt}, HostCase{"localhost.", std::nullopt},
                    HostCase{" localhost", std::nullopt}, HostCase{"", std::nullopt},
                    HostCase{"time.example.org", std::nullopt}));

}  // namespace
