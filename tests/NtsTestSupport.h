#pragma once
// Network Time Security for tests: the NTS server chronyd that the test runs start
// (tests/nts_server.sh), the trust pointed at a CA as each system does it, a server's
// sealed reply made to order, and a key-exchange server of our own that can misbehave
// as real ones might.

#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FakeNtpServer.h"
#include "FakeSockets.h"
#include "sntp/IdServerGroup.h"
#include "sntp/nts/IdNtsPacket.h"
#include "sntp/tls/IdNtsSession.h"

using TNtsBytes = std::vector<std::uint8_t>;

// The keys and cookies the group keeps for an NTS server of its text; nothing for
// another server, or before a key exchange.
const TNtsSession* SessionOf(const TServerGroup& group, const std::string& server);

// Where the test run's chronyd keeps its CAs and ports (QUORVEL_NTS_SERVER_DIR), and
// its ports; nothing when the run started none.
struct TNtsServerPlace {
  std::string Dir;
  std::uint16_t KeyExchangePort = 0;
  std::uint16_t NtpPort = 0;
};
std::optional<TNtsServerPlace> RunningNtsServer();

// What a test that needs the run's servers says where none run, or only some: by hand,
// how to start them; in a run that starts none on purpose (QUORVEL_NO_TEST_SERVERS,
// the run as an ordinary account), that it needs them.
std::string TestServersMissing(const std::string& what);
bool TestServersMayBeMissing();

// Ends a test that needs the run's servers (`what`: which) where they don't run:
// skipped in a run that starts none on purpose, else failed, saying how to start them,
// so that a test run by hand never passes by running nothing.
#define REQUIRE_TEST_SERVERS(what)                                     \
  do {                                                                 \
    if (TestServersMayBeMissing()) GTEST_SKIP() << TestServersMissing(what); \
    FAIL() << TestServersMissing(what);                                \
  } while (false)

// The key-exchange ports of the run's servers for lists (tests/nts_server.sh), by name:
// "honest-1" (the first server), "honest-2", "honest-3", "second-root" (honest, its
// certificate the second trusted CA's), "liar-1", "liar-2" (10 s
// ahead), "future-1" to "future-3" (400 days ahead), "stranger" (the other CA's),
// "expired" (its certificate expired yesterday).
std::map<std::string, std::uint16_t> RunningNtsServers(const TNtsServerPlace& place);

// The run's web servers (tests/nts_server.sh) by name, each its HTTPS port and its plain
// HTTP twin's: "web-1" to "web-3", "web-second-root" (honest, its certificate the second
// trusted CA's), "web-ahead" (5 s ahead), "web-stranger" (the other CA's), "web-no-date",
// "web-trickle", "web-counted" (which writes a line to web-counted.count for each
// request, for one test alone), "web-close" (5 s ahead, closing each connection after
// its answer), "web-interim" (which answers with interim answers alone, as fast as it
// can), "web-jumping" (whose Date jumps 5 s ahead and back at every other answer),
// "web-backends" (two backends 0.3 s apart behind one name, a new connection each
// answer), "web-backends-certificates" (the same, a certificate each), "web-two-dates"
// (two Date headers), "web-body" (a body after a HEAD answer's head), "web-old-tls"
// (TLS 1.0 and 1.1 alone); each takes ALPN http/1.1 alone; and the proxies "proxy", "proxy-password", "proxy-interim" (which answers
// CONNECT so) and "proxy-inspecting" (which ends TLS itself for web-a.example,
// web-b.example and web-c.example, its Date 730 days ahead), each its port alone
// (Https). Empty when the run started none.
struct TWebServerPorts {
  std::uint16_t Https = 0;
  std::uint16_t Http = 0;
};
std::map<std::string, TWebServerPorts> RunningWebServers(const TNtsServerPlace& place);

// "https://localhost:PORT" of each web server named, separated by spaces, as a user types them.
std::string WebServerText(const std::map<std::string, TWebServerPorts>& servers, const std::vector<std::string>& names);

// The run's servers of the window's default text, each on port 4460 at an address of
// its own with a certificate for its name, for the tests' resolver to give: the four
// honest ones, by name; and one 10 s ahead with a certificate for one of the names.
struct TDefaultTextServers {
  std::map<std::string, std::string> Addresses;  // name: address
  std::string AheadName;
  std::string AheadAddress;
};
std::optional<TDefaultTextServers> RunningDefaultTextServers(const TNtsServerPlace& place);

// While it lives, the CAs of a file (PEM) are trusted beside the system's own, as on
// each system one is: on Linux named by the TLS library's variable (SSL_CERT_FILE), on
// Windows added to the machine's root store. A file that can't be read trusts no CA of
// the tests'. The trust before comes back after, and the TLS library reads it afresh.
class ScopedTrust {
public:
  explicit ScopedTrust(const std::string& caFile);
  ~ScopedTrust();
  ScopedTrust(const ScopedTrust&) = delete;
  ScopedTrust& operator=(const ScopedTrust&) = delete;

private:
  std::optional<std::string> FPrevious;
};

// How a server's reply is made, and spoiled.
struct NtsReplyShape {
  std::uint8_t Stratum = 2;
  const char* RefId = "REF1";
  bool EchoId = true;
  bool Authenticator = true;
  std::size_t NonceLength = 16;
  bool FieldAfterAuthenticator = false;
  bool ShortSealedField = false;  // an 8-byte field sealed before the cookies
  std::optional<std::size_t> FlipByte;

  NtsReplyShape Flip(std::size_t at) const;
  NtsReplyShape OtherId() const;
  NtsReplyShape Nonce(std::size_t length) const;
  NtsReplyShape Trailing() const;
  NtsReplyShape Unsealed() const;
  NtsReplyShape Kiss(const char* code) const;
  NtsReplyShape Short() const;
};

// A server's reply under `header` (48 bytes: mode 4 and the times), echoing `uniqueId`
// and sealed with the server-to-client key over two new cookies of 100 bytes, each the
// identifier and then 0xC1... or 0xC2..., so no two replies give the same cookie.
TNtsBytes NtsServerReply(TNtsBytes header, const TNtsBytes& uniqueId, const TAesSivKey& serverToClient,
                         const NtsReplyShape& shape);

// The unique identifier of an NTS request, and the cookie it carries.
TNtsBytes NtsRequestId(const TNtsBytes& request);
TNtsBytes NtsRequestCookie(const TNtsBytes& request);

// A certificate in DER, as certificate stores keep it; that of a PEM file, empty when
// the file can't be read.
TNtsBytes CertificateDer(X509* certificate);
TNtsBytes CertificateDer(const std::string& pemFile);
// Every certificate of a PEM file, in DER, in the file's order.
std::vector<TNtsBytes> CertificatesDer(const std::string& pemFile);

// Records of a key exchange's answer, to build answers from.
TNtsBytes NtsRecord(std::uint16_t head, const TNtsBytes& body);

// A TLS key-exchange server on 127.0.0.1 with a certificate of the test run's; each
// connection gets the answer given, after the handshake as set.
class FakeNtsKeyExchange {
public:
  enum class TAlpn { Select, Ignore, Refuse };
  struct TBehaviour {
    int MaxTlsVersion;  // TLS1_2_VERSION, TLS1_3_VERSION
    TAlpn Alpn;
    TNtsBytes Answer;
    // The certificate and key (NAME.pem, NAME.key): "server" names localhost.
    const char* Certificate = "server";
    // The answer in TLS records of this many bytes, this long apart (0: in one).
    std::size_t PieceSize = 0;
    std::chrono::milliseconds PieceGap{0};
  };
  FakeNtsKeyExchange(const TNtsServerPlace& place, TBehaviour behaviour);
  ~FakeNtsKeyExchange();
  FakeNtsKeyExchange(const FakeNtsKeyExchange&) = delete;
  FakeNtsKeyExchange& operator=(const FakeNtsKeyExchange&) = delete;

  std::uint16_t Port() const { return FPort; }
  // The keys of the last exchange, as the server exported them.
  TNtsKeys Keys() const;
  // How many TLS handshakes it has completed.
  int Handshakes() const { return FHandshakes.load(); }

private:
  void Serve();

  TBehaviour FBehaviour;
  std::string FDir;
  TFakeSocket FListening = -1;
  std::uint16_t FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FHandshakes{0};
  mutable std::mutex FLock;
  TNtsKeys FKeys;
  std::thread FThread;
};

// A good answer: NTPv4, AES-SIV, eight cookies, the NTP port given.
TNtsBytes GoodNtsAnswer(std::uint16_t ntpPort);

// Answers each NTS request with a reply of each shape given, 2 ms apart, giving `time`,
// sealed with the keys of the key exchange `keyExchange` holds by then (the NTP server
// comes first, for its port to go in the key exchange's answer).
FakeResponder NtsReplies(const std::unique_ptr<FakeNtsKeyExchange>& keyExchange, NtpTimestamp time,
                         std::vector<NtsReplyShape> shapes = {NtsReplyShape()});
