#pragma once
// Network Time Security for tests: the NTS server chronyd that the test runs start
// (tests/nts_server.sh), the trust pointed at a CA through the TLS library's standard
// environment variable, a server's sealed reply made to order, and a key-exchange
// server of our own that can misbehave as real ones might.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FakeSockets.h"
#include "sntp/IdNtsPacket.h"

using TNtsBytes = std::vector<std::uint8_t>;

// Where the test run's chronyd keeps its CAs and ports (QUORVEL_NTS_SERVER_DIR), and
// its ports; nothing when the run started none.
struct TNtsServerPlace {
  std::string Dir;
  std::uint16_t KeyExchangePort = 0;
  std::uint16_t NtpPort = 0;
};
std::optional<TNtsServerPlace> RunningNtsServer();

// Points the TLS library's trust at one CA file (SSL_CERT_FILE) while it lives.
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
  std::optional<std::size_t> FlipByte;

  NtsReplyShape Flip(std::size_t at) const;
  NtsReplyShape OtherId() const;
  NtsReplyShape Nonce(std::size_t length) const;
  NtsReplyShape Trailing() const;
  NtsReplyShape Unsealed() const;
  NtsReplyShape Kiss(const char* code) const;
};

// A server's reply under `header` (48 bytes: mode 4 and the times), echoing `uniqueId`
// and sealed with the server-to-client key over two new cookies (0xC1..., 0xC2...).
TNtsBytes NtsServerReply(TNtsBytes header, const TNtsBytes& uniqueId, const TAesSivKey& serverToClient,
                         const NtsReplyShape& shape);

// The unique identifier of an NTS request.
TNtsBytes NtsRequestId(const TNtsBytes& request);

// Records of a key exchange's answer, to build answers from.
TNtsBytes NtsRecord(std::uint16_t head, const TNtsBytes& body);

// A TLS key-exchange server on 127.0.0.1 with the test run's server certificate; each
// connection gets the answer given, after the handshake as set.
class FakeNtsKeyExchange {
public:
  enum class TAlpn { Select, Ignore, Refuse };
  struct TBehaviour {
    int MaxTlsVersion;  // TLS1_2_VERSION, TLS1_3_VERSION
    TAlpn Alpn;
    TNtsBytes Answer;
  };
  FakeNtsKeyExchange(const TNtsServerPlace& place, TBehaviour behaviour);
  ~FakeNtsKeyExchange();
  FakeNtsKeyExchange(const FakeNtsKeyExchange&) = delete;
  FakeNtsKeyExchange& operator=(const FakeNtsKeyExchange&) = delete;

  std::uint16_t Port() const { return FPort; }
  // The keys of the last exchange, as the server exported them.
  TNtsKeys Keys() const;

private:
  void Serve();

  TBehaviour FBehaviour;
  std::string FDir;
  TFakeSocket FListening = -1;
  std::uint16_t FPort = 0;
  std::atomic<bool> FStop{false};
  mutable std::mutex FLock;
  TNtsKeys FKeys;
  std::thread FThread;
};

// A good answer: NTPv4, AES-SIV, eight cookies, the NTP port given.
TNtsBytes GoodNtsAnswer(std::uint16_t ntpPort);
