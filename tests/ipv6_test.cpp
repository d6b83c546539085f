#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "FakeNtpServer.h"
#include "SntpProbe.h"
#include "sntp/IdHost.h"

namespace {

TIdAddress IPv6(std::initializer_list<int> groups, std::uint32_t scope = 0) {
  TIdAddress address;
  address.Version = TIdIPVersion::IPv6;
  std::size_t i = 0;
  for (const int group : groups) {
    address.Bytes[i++] = static_cast<std::uint8_t>(group >> 8);
    address.Bytes[i++] = static_cast<std::uint8_t>(group);
  }
  address.ScopeId = scope;
  return address;
}

struct TextCase {
  TIdAddress Address;
  std::string Text;
};

class AddressTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(AddressTextTest, WritesTheShortestStandardForm) { EXPECT_EQ(AddressText(GetParam().Address), GetParam().Text); }

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTextTest,
    testing::Values(TextCase{TIdAddress::IPv4(0xC0000201), "192.0.2.1"}, TextCase{TIdAddress::IPv4(0), "0.0.0.0"},
                    TextCase{IPv6({0, 0, 0, 0, 0, 0, 0, 1}), "::1"}, TextCase{IPv6({0, 0, 0, 0, 0, 0, 0, 0}), "::"},
                    TextCase{IPv6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}), "2001:db8::1"},
                    TextCase{IPv6({1, 0, 0, 0, 0, 0, 0, 0}), "1::"},
                    // The longest run of zeros goes; of two equal runs the first.
                    TextCase{IPv6({1, 0, 0, 2, 0, 0, 0, 3}), "1:0:0:2::3"},
                    TextCase{IPv6({1, 0, 0, 2, 0, 0, 3, 4}), "1::2:0:0:3:4"},
                    // A single zero group stays.
                    TextCase{IPv6({0x2001, 0xdb8, 0, 1, 1, 1, 1, 1}), "2001:db8:0:1:1:1:1:1"},
                    TextCase{IPv6({0xfe80, 0, 0, 0, 0, 0, 0, 1}, 2), "fe80::1%2"},
                    TextCase{IPv6({0xFFFF, 0xABCD, 0, 0, 0, 0, 0, 0}), "ffff:abcd::"}));

struct LiteralCase {
  std::string Host;
  std::string Address;
};

class IPv6LiteralTest : public testing::TestWithParam<LiteralCase> {};

TEST_P(IPv6LiteralTest, IsUsedAsItIsAlsoInBrackets) {
  EXPECT_EQ(AddressText(ResolveHost(GetParam().Host)), GetParam().Address) << GetParam().Host;
}

INSTANTIATE_TEST_SUITE_P(Hosts, IPv6LiteralTest,
                         testing::Values(LiteralCase{"::1", "::1"}, LiteralCase{"[::1]", "::1"},
                                         LiteralCase{"2001:db8::1", "2001:db8::1"},
                                         LiteralCase{"[2001:DB8:0:0:0:0:0:1]", "2001:db8::1"},
                                         // IPv4 keeps the way it had.
                                         LiteralCase{"LOCALHOST", "127.0.0.1"},
                                         LiteralCase{"127.0.0.9", "127.0.0.9"}));

// A fake server on the IPv6 loopback, or a skip where the machine has none.
class IPv6ExchangeTest : public testing::Test {
protected:
  void SetUp() override {
    const TFakeSocket probe = BindUdp("::1", 0);
    if (probe == -1) GTEST_SKIP() << "this machine has no IPv6 loopback";
    CloseSocket(probe);
  }
};

TEST_F(IPv6ExchangeTest, ServerOnTheIPv6LoopbackAnswersByAddressAndInBrackets) {
  const FakeNtpServer server(AnswerWith(ReplyReceived, ReplyTransmitted), "::1");
  for (const std::string host : {"::1", "[::1]"}) {
    SntpProbe client(server);
    client.SetHost(host);

    EXPECT_EQ(Ms(client.GetDateTime()), ReplyTransmittedMs) << host;

    EXPECT_EQ(AddressText(client.LastPeer().Address), "::1");
    EXPECT_EQ(client.LastPeer().Port, server.Port());
  }
  EXPECT_EQ(server.Requests(), 2);
}

TEST_F(IPv6ExchangeTest, OnlyTheServersAddressAndPortCount) {
  // First a reply with another time from the server's other port, then the true one.
  const FakeNtpServer server(
      [](const TIdBytes& request) {
        const TIdBytes forged = NtpReply(request, ReplyReceived, NtpAt(2030, 1, 1, 0, 0, 0, 0));
        const TIdBytes reply = NtpReply(request, ReplyReceived, ReplyTransmitted);
        return std::vector<FakeDatagram>{{forged, {}, true}, {reply, std::chrono::milliseconds(20)}};
      },
      "::1");
  SntpProbe client(server);

  EXPECT_EQ(Ms(client.GetDateTime()), ReplyTransmittedMs);
}

TEST_F(IPv6ExchangeTest, EachVersionKeepsOneSocket) {
  const FakeNtpServer server4(AnswerWith(ReplyReceived, ReplyTransmitted));
  const FakeNtpServer server6(AnswerWith(ReplyReceived, ReplyTransmitted), "::1");
  SntpProbe client(server4);
  const auto exchangeWith = [&client](const FakeNtpServer& server) {
    client.SetHost(server.Address());
    client.SetPort(server.Port());
    EXPECT_EQ(Ms(client.GetDateTime()), ReplyTransmittedMs) << server.Address();
  };
  const std::optional<int> before = OpenHandles();
  exchangeWith(server4);
  exchangeWith(server6);
  const std::optional<int> withSockets = OpenHandles();
  for (int i = 0; i < 3; ++i) {
    exchangeWith(server4);
    exchangeWith(server6);
  }

  EXPECT_EQ(server4.Requests(), 4);
  EXPECT_EQ(server6.Requests(), 4);
  if (before && withSockets) {
    EXPECT_EQ(*withSockets, *before + 2);
    EXPECT_EQ(OpenHandles(), withSockets);
  } else {
    std::printf("open handles not checked: this system doesn't count them\n");
  }
}

}  // namespace
