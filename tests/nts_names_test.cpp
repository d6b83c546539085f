#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeNtpServer.h"
#include "LookupInterceptor.h"
#include "NtsTestSupport.h"
#include "TestSupport.h"
#include "sntp/nts/IdNtsSNTP.h"
#include "sntp/IdSNTP.h"

namespace {

const TIdAddress Loopback = TIdAddress::IPv4(0x7F000001);

// Where an NTS server's requests go, with a resolver the tests answer for: a name that
// moves on after its first lookup, as a round-robin name does, where only the first
// address has the key exchange's keys.
class NtsNamesTest : public testing::Test {
protected:
  void SetUp() override {
    const auto place = RunningNtsServer();
    if (!place) REQUIRE_TEST_SERVERS("the run's NTS servers");
    FPlace = *place;
    FTrust.emplace(FPlace.Dir + "/ca.pem");
  }

  // A key-exchange server with the certificate for the name given, whose answer is a
  // good one with `records` added, and the NTP server on 127.0.0.1 that answers with its
  // keys.
  void Serve(const char* certificate, const std::vector<TNtsBytes>& records = {}) {
    FNtp = std::make_unique<FakeNtpServer>(NtsReplies(FKeyExchange, NtpAt(2030, 1, 2, 3, 4, 5, 0)));
    TNtsBytes answer = GoodNtsAnswer(FNtp->Port());
    for (const TNtsBytes& record : records) answer.insert(answer.end() - 4, record.begin(), record.end());
    FKeyExchange = std::make_unique<FakeNtsKeyExchange>(
        FPlace, FakeNtsKeyExchange::TBehaviour{TLS1_3_VERSION, FakeNtsKeyExchange::TAlpn::Select, answer, certificate});
  }

  TNtsServerPlace FPlace;
  std::optional<ScopedTrust> FTrust;
  std::unique_ptr<FakeNtsKeyExchange> FKeyExchange;
  std::unique_ptr<FakeNtpServer> FNtp;
};

// Without a Server record, every request goes to the address the key exchange was
// made with: the name isn't looked up again, so a round-robin name can't send a request
// to a server that lacks the cookies' keys.
TEST_F(NtsNamesTest, RequestsGoWhereTheKeyExchangeWentThoughTheNameMovesOn) {
  const LookupInterceptor::ScopedLookupLog lookups;
  Serve("moving");
  TIdNtsSNTP client;
  client.SetReceiveTimeout(500);
  client.SetHost(std::string("nts://") + MovingHost + ":" + std::to_string(FKeyExchange->Port()));

  for (int i = 0; i < 3; ++i) EXPECT_NE(client.GetDateTime(), 0) << i;

  EXPECT_EQ(FNtp->Requests(), 3);
  EXPECT_EQ(client.LastPeer(), (TIdPeer{Loopback, FNtp->Port()}));
  EXPECT_EQ(lookups.Names(), std::vector<std::string>{MovingHost});
}

// A Server record's name is looked up once per key exchange, whole (with its final
// dot, so no search domain of this machine's is added), and kept for the session.
TEST_F(NtsNamesTest, ServerRecordsNameIsLookedUpOnceAsAWholeName) {
  const LookupInterceptor::ScopedLookupLog lookups;
  const std::string name = MovingHost;
  Serve("server", {NtsRecord(0x0006, TNtsBytes(name.begin(), name.end()))});
  TIdNtsSNTP client;
  client.SetReceiveTimeout(500);
  client.SetHost("nts://localhost:" + std::to_string(FKeyExchange->Port()));

  for (int i = 0; i < 3; ++i) EXPECT_NE(client.GetDateTime(), 0) << i;

  EXPECT_EQ(FNtp->Requests(), 3);
  EXPECT_EQ(client.LastPeer(), (TIdPeer{Loopback, FNtp->Port()}));
  EXPECT_EQ(lookups.Names(), std::vector<std::string>{name + "."});
}

}  // namespace
