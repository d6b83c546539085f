#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "sntp/IdHost.h"
#include "sntp/IdHostText.h"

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

struct IPv6Case {
  const char* Text;
  std::optional<std::array<std::uint8_t, 16>> Bytes;  // nothing: no IPv6 address
};

class LiteralIPv6Test : public testing::TestWithParam<IPv6Case> {};

TEST_P(LiteralIPv6Test, ReadsEveryFormOfAnAddressAndNothingElse) {
  EXPECT_EQ(LiteralIPv6(GetParam().Text), GetParam().Bytes) << '"' << GetParam().Text << '"';
}

constexpr std::array<std::uint8_t, 16> Loopback6 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
constexpr std::array<std::uint8_t, 16> Documentation = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
constexpr std::array<std::uint8_t, 16> Mapped = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 1};
constexpr std::array<std::uint8_t, 16> Full = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8};
constexpr std::array<std::uint8_t, 16> Leading = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Texts, LiteralIPv6Test,
    testing::Values(IPv6Case{"::1", Loopback6}, IPv6Case{"::", std::array<std::uint8_t, 16>{}},
                    IPv6Case{"2001:db8::1", Documentation}, IPv6Case{"2001:DB8:0:0:0:0:0:1", Documentation},
                    IPv6Case{"::ffff:192.0.2.1", Mapped}, IPv6Case{"1:2:3:4:5:6:7:8", Full}, IPv6Case{"1::", Leading},
                    IPv6Case{"1:2:3:4:5:6:7", std::nullopt}, IPv6Case{"1:2:3:4:5:6:7:8:9", std::nullopt},
                    IPv6Case{"1::2::3", std::nullopt}, IPv6Case{":1::", std::nullopt}, IPv6Case{"1:", std::nullopt},
                    IPv6Case{"12345::", std::nullopt}, IPv6Case{"g::", std::nullopt},
                    IPv6Case{"::ffff:localhost", std::nullopt}, IPv6Case{"[::1]", std::nullopt},
                    IPv6Case{"fe80::1%2", std::nullopt}, IPv6Case{"127.0.0.1", std::nullopt},
                    IPv6Case{"", std::nullopt}));

}  // namespace
