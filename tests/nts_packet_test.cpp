#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "NtsTestSupport.h"
#include "sntp/IdException.h"
#include "sntp/IdTimeSources.h"
#include "sntp/nts/IdNtsKeyExchange.h"
#include "sntp/nts/IdNtsPacket.h"
#include "sntp/tls/IdTlsLibrary.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

struct TKeysFixture {
  TNtsKeys Keys;
  TBytes UniqueId = TBytes(32, 0xA5);
  TKeysFixture() {
    for (std::size_t i = 0; i < 32; ++i) {
      Keys.ClientToServer[i] = static_cast<std::uint8_t>(i);
      Keys.ServerToClient[i] = static_cast<std::uint8_t>(0x80 + i);
    }
  }
};

TBytes ServerReply(const TKeysFixture& f, const NtsReplyShape& shape) {
  return NtsServerReply(TBytes(48, 0), f.UniqueId, f.Keys.ServerToClient, shape);
}

// The request carries the header, the identifier, the cookie and its placeholders, and
// an authenticator that the server opens with the client-to-server key.
TEST(NtsPacketTest, RequestIsSealedForTheServer) {
  const TKeysFixture f;
  TBytes header(48, 0);
  header[0] = 0x23;
  const TBytes cookie(100, 0x77);
  const TBytes nonce(16, 0x11);
  const TBytes request = NtsRequest(header, f.UniqueId, cookie, 3, nonce, f.Keys.ClientToServer);

  ASSERT_EQ(request.size(), 48u + 36 + 104 * 4 + 40);
  EXPECT_EQ(TBytes(request.begin(), request.begin() + 48), header);
  EXPECT_EQ(TBytes(request.begin() + 48, request.begin() + 52), (TBytes{0x01, 0x04, 0x00, 36}));
  EXPECT_EQ(TBytes(request.begin() + 84, request.begin() + 88), (TBytes{0x02, 0x04, 0x00, 104}));
  for (int i = 1; i <= 3; ++i) {
    const auto at = request.begin() + 84 + 104 * i;
    EXPECT_EQ(TBytes(at, at + 4), (TBytes{0x03, 0x04, 0x00, 104}));
    EXPECT_EQ(TBytes(at + 4, at + 104), TBytes(100, 0));
  }
  const std::size_t authenticator = 48 + 36 + 104 * 4;
  EXPECT_EQ(TBytes(request.begin() + authenticator, request.begin() + authenticator + 8),
            (TBytes{0x04, 0x04, 0x00, 40, 0x00, 16, 0x00, 16}));
  const std::span<const std::uint8_t> whole(request);
  EXPECT_TRUE(AesSivOpen(f.Keys.ClientToServer, {whole.first(authenticator), nonce},
                         whole.subspan(authenticator + 24, 16)));
  EXPECT_FALSE(AesSivOpen(f.Keys.ServerToClient, {whole.first(authenticator), nonce},
                          whole.subspan(authenticator + 24, 16)));
}

struct ReplyCase {
  const char* Name;
  NtsReplyShape Shape;
  TNtsReplyVerdict Verdict;
};

class NtsReplyTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(NtsReplyTest, OnlyTheAuthenticReplyOrANakForThisRequestCounts) {
  const TKeysFixture f;
  const TNtsReply reply = CheckNtsReply(ServerReply(f, GetParam().Shape), f.UniqueId, f.Keys.ServerToClient);
  EXPECT_EQ(reply.Verdict, GetParam().Verdict);
  if (reply.Verdict == TNtsReplyVerdict::Authentic) {
    ASSERT_EQ(reply.Cookies.size(), 2u);
    TBytes second = f.UniqueId;
    second.resize(100, 0xC2);
    EXPECT_EQ(reply.Cookies[1], second);
  } else {
    EXPECT_TRUE(reply.Cookies.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, NtsReplyTest,
    testing::Values(
        ReplyCase{"authentic", NtsReplyShape(), TNtsReplyVerdict::Authentic},
        // What the server sealed is taken as it is: a field too short for a cookie is
        // passed over.
        ReplyCase{"shortSealedField", NtsReplyShape().Short(), TNtsReplyVerdict::Authentic},
        ReplyCase{"flippedHeaderByte", NtsReplyShape().Flip(40), TNtsReplyVerdict::Drop},
        ReplyCase{"flippedIdentifierByte", NtsReplyShape().Flip(60), TNtsReplyVerdict::Drop},
        ReplyCase{"flippedTagByte", NtsReplyShape().Flip(48 + 36 + 8 + 16 + 3), TNtsReplyVerdict::Drop},
        ReplyCase{"flippedCiphertextByte", NtsReplyShape().Flip(48 + 36 + 8 + 16 + 16 + 50), TNtsReplyVerdict::Drop},
        ReplyCase{"otherIdentifier", NtsReplyShape().OtherId(), TNtsReplyVerdict::Drop},
        ReplyCase{"zeroNonceLength", NtsReplyShape().Nonce(0), TNtsReplyVerdict::Drop},
        ReplyCase{"fieldAfterAuthenticator", NtsReplyShape().Trailing(), TNtsReplyVerdict::Drop},
        ReplyCase{"unauthenticated", NtsReplyShape().Unsealed(), TNtsReplyVerdict::Drop},
        // A Kiss-o'-Death without the authenticator isn't heeded; the NAK is the exception.
        ReplyCase{"unauthenticatedRate", NtsReplyShape().Kiss("RATE").Unsealed(),
                  TNtsReplyVerdict::Drop},
        ReplyCase{"nak", NtsReplyShape().Kiss("NTSN").Unsealed(), TNtsReplyVerdict::Nak},
        ReplyCase{"nakForAnotherRequest", NtsReplyShape().Kiss("NTSN").OtherId().Unsealed(),
                  TNtsReplyVerdict::Drop}),
    [](const auto& info) { return std::string(info.param.Name); });

// Truncated or padded replies never open, and never read outside the datagram.
TEST(NtsPacketTest, CutOrLengthenedRepliesAreDropped) {
  const TKeysFixture f;
  const TBytes reply = ServerReply(f, {});
  for (std::size_t length = 0; length < reply.size(); ++length)
    EXPECT_EQ(CheckNtsReply(std::span(reply).first(length), f.UniqueId, f.Keys.ServerToClient).Verdict,
              TNtsReplyVerdict::Drop)
        << length;
  TBytes longer = reply;
  longer.insert(longer.end(), 4, 0);
  EXPECT_EQ(CheckNtsReply(longer, f.UniqueId, f.Keys.ServerToClient).Verdict, TNtsReplyVerdict::Drop);
}

struct ServerTextCase {
  const char* Text;
  std::optional<TNtsServer> Server;  // nothing: a plain server, unless refused
  bool Refused = false;
};

ServerTextCase Plain(const char* text) { return {text, std::nullopt}; }
ServerTextCase Refused(const char* text) { return {text, std::nullopt, true}; }

class NtsServerTextTest : public testing::TestWithParam<ServerTextCase> {};

// A text that starts like an NTS server, or is written as any URL, is an NTS server or
// is refused: it is never a plain server.
TEST_P(NtsServerTextTest, NamesAnNtsServerAPlainOneOrIsRefused) {
  const ServerTextCase& c = GetParam();
  EXPECT_EQ(KindOf(c.Text) == TServerKind::Nts, c.Server || c.Refused);
  std::optional<TNtsServer> server;
  std::string refusal;
  try {
    if (KindOf(c.Text) == TServerKind::Nts) server = ParseNtsServer(c.Text);
  } catch (const EIdNtsError& error) {
    refusal = error.Message();
  }
  EXPECT_EQ(server, c.Server);
  EXPECT_EQ(refusal, c.Refused ? "'" + std::string(c.Text) + "' is not a server: write nts://HOST or nts://HOST:PORT"
                               : "");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NtsServerTextTest,
    testing::Values(ServerTextCase{"nts://time.cloudflare.com", TNtsServer{"time.cloudflare.com", 4460}},
                    ServerTextCase{"NTS://Time.Example:4461", TNtsServer{"Time.Example", 4461}},
                    ServerTextCase{"nts://192.0.2.1:1", TNtsServer{"192.0.2.1", 1}},
                    ServerTextCase{"nts://[2001:db8::1]", TNtsServer{"[2001:db8::1]", 4460}},
                    ServerTextCase{"nts://[::1]:65535", TNtsServer{"[::1]", 65535}},
                    Plain("time.cloudflare.com"), Plain("nts.example.org"), Plain("nts"), Plain("ntsx:host"),
                    Plain("[2001:db8::1]"), Plain("host:123"),
                    Refused("nts://"), Refused("nts://host:"), Refused("nts://host:0"), Refused("nts://host:65536"),
                    Refused("nts://host:+1"), Refused("nts://host/path"), Refused("nts://host:4460/"),
                    Refused("nts://user@host"), Refused("nts://host name"), Refused("nts://2001:db8::1"),
                    Refused("nts://[2001:db8::1]x"), Refused("nts://[x]"), Refused(" nts://host"),
                    Refused("nts:"), Refused("NTS:/evil.test"), Refused("nts:evil.test"), Refused("Nts:///host"),
                    Refused("ntp://host"), Refused("http://time.example"), Refused("time.example://")));

}  // namespace
