/*
 * Supports the NTS tests from two sides: it reads where the run's real servers listen, and it
 * plays a server itself. FakeNtsKeyExchange accepts TLS connections on a thread, exports the
 * session's keys and sends a prepared answer. NtsReplies then takes those keys to seal NTP replies
 * for a FakeNtpServer, each bent as an NtsReplyShape says. So a client must finish a key exchange
 * before its NTP request can get a reply it can verify.
 */
#include "NtsTestSupport.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>

#include "sntp/IdBigEndian.h"
#include "sntp/nts/IdNtsSource.h"
#include "sntp/tls/IdTlsLibrary.h"

namespace {

// Rounds up to a multiple of four: 4 stays 4, 5 becomes 8, 0 stays 0.
std::size_t Padded(std::size_t length) { return (length + 3) / 4 * 4; }

void PutField(TNtsBytes& out, std::uint16_t type, const TNtsBytes& value) {
  PutBE16(out, type);
  // The length written covers the 4-byte head and the padding: a 5-byte value gives 12, with three
  // zero bytes after it.
  PutBE16(out, 4 + Padded(value.size()));
  out.insert(out.end(), value.begin(), value.end());
  out.insert(out.end(), Padded(value.size()) - value.size(), 0);
}

// Takes the shape by value, so the caller's stays as it was and changes can be chained, as in
// shape.Nonce(12).Trailing().
template <class Change>
NtsReplyShape Changed(NtsReplyShape shape, const Change& change) {
  change(shape);
  return shape;
}

// Seven bytes without a closing zero, so sizeof is the length to compare and send.
constexpr unsigned char Alpn[] = {'n', 't', 's', 'k', 'e', '/', '1'};

// Walks the client's offers, each a length byte and then the name. With 2 "h2" 7 "ntske/1" (11
// bytes), the first entry has the wrong length, the step goes to 3, and 3 + 1 + 7 still fits in
// 11. The bound is checked before the bytes are compared.
int SelectAlpn(SSL*, const unsigned char** out, unsigned char* outLength, const unsigned char* in,
               unsigned int inLength, void* behaviour) {
  const auto alpn = static_cast<const FakeNtsKeyExchange::TBehaviour*>(behaviour)->Alpn;
  // The handshake goes on with no protocol agreed, whereas the fatal alert below ends it.
  if (alpn == FakeNtsKeyExchange::TAlpn::Ignore) return SSL_TLSEXT_ERR_NOACK;
  if (alpn == FakeNtsKeyExchange::TAlpn::Refuse) return SSL_TLSEXT_ERR_ALERT_FATAL;
  for (unsigned int at = 0; at < inLength; at += 1 + in[at])
    if (in[at] == sizeof Alpn && at + 1 + in[at] <= inLength && std::equal(Alpn, Alpn + sizeof Alpn, in + at + 1)) {
      *out = in + at + 1;
      *outLength = in[at];
      return SSL_TLSEXT_ERR_OK;
    }
  return SSL_TLSEXT_ERR_ALERT_FATAL;
}

}  // namespace

// Gives nothing when the variable is unset or empty, or when the file doesn't begin with two port
// numbers.
std::optional<TNtsServerPlace> RunningNtsServer() {
  const char* dir = std::getenv("QUORVEL_NTS_SERVER_DIR");
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  TNtsServerPlace place{dir};
  std::ifstream ports(place.Dir + "/ports");
  if (!(ports >> place.KeyExchangePort >> place.NtpPort)) return std::nullopt;
  return place;
}

bool TestServersMayBeMissing() {
  const char* none = std::getenv("QUORVEL_NO_TEST_SERVERS");
  // Any text that isn't empty counts, even "0".
  return none != nullptr && *none != '\0';
}

std::string TestServersMissing(const std::string& what) {
  if (TestServersMayBeMissing()) return "needs " + what + ", and this run starts none (QUORVEL_NO_TEST_SERVERS)";
  return "needs " + what +
         ", but the run's test servers are not running: `make test` starts them; by hand, `tests/nts_server.sh "
         "start build`, then run with QUORVEL_NTS_SERVER_DIR=$PWD/build/nts-server, and `tests/nts_server.sh stop "
         "build` after";
}

std::map<std::string, std::uint16_t> RunningNtsServers(const TNtsServerPlace& place) {
  // Begins with the server of the ports file; a line of the servers file with the same name would
  // replace it.
  std::map<std::string, std::uint16_t> ports{{"honest-1", place.KeyExchangePort}};
  std::ifstream servers(place.Dir + "/servers");
  std::string name;
  std::uint16_t keyExchange = 0;
  std::uint16_t ntp = 0;
  while (servers >> name >> keyExchange >> ntp) ports[name] = keyExchange;
  return ports;
}

std::map<std::string, TWebServerPorts> RunningWebServers(const TNtsServerPlace& place) {
  std::map<std::string, TWebServerPorts> servers;
  std::ifstream web(place.Dir + "/web");
  std::string line;
  // Read line by line because the second port may be missing; word by word, the next line's name
  // would be taken for it.
  while (std::getline(web, line)) {
    std::istringstream words(line);
    std::string name;
    TWebServerPorts ports;
    if (words >> name >> ports.Https) {
      // When there is no second port, Http keeps its initial value and the server is still listed.
      words >> ports.Http;
      servers[name] = ports;
    }
  }
  return servers;
}

// Joins the addresses with single spaces, in the order of names; a name not in servers throws
// std::out_of_range.
std::string WebServerText(const std::map<std::string, TWebServerPorts>& servers, const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names)
    text += (text.empty() ? "" : " ") + std::string("https://localhost:") + std::to_string(servers.at(name).Https);
  return text;
}

std::optional<TDefaultTextServers> RunningDefaultTextServers(const TNtsServerPlace& place) {
  TDefaultTextServers servers;
  std::ifstream names(place.Dir + "/names");
  std::string role;
  std::string name;
  std::string address;
  while (names >> role >> name >> address) {
    if (role == "default") servers.Addresses[name] = address;
    if (role == "ahead") servers.AheadName = name, servers.AheadAddress = address;
  }
  // The map counts different names, so a default name listed twice counts once. The set is all or
  // nothing: four defaults and the one ahead.
  if (servers.Addresses.size() != 4 || servers.AheadAddress.empty()) return std::nullopt;
  return servers;
}

NtsReplyShape NtsReplyShape::Flip(std::size_t at) const {
  return Changed(*this, [&](NtsReplyShape& s) { s.FlipByte = at; });
}
NtsReplyShape NtsReplyShape::OtherId() const {
  return Changed(*this, [](NtsReplyShape& s) { s.EchoId = false; });
}
NtsReplyShape NtsReplyShape::Nonce(std::size_t length) const {
  return Changed(*this, [&](NtsReplyShape& s) { s.NonceLength = length; });
}
NtsReplyShape NtsReplyShape::Trailing() const {
  return Changed(*this, [](NtsReplyShape& s) { s.FieldAfterAuthenticator = true; });
}
NtsReplyShape NtsReplyShape::Unsealed() const {
  return Changed(*this, [](NtsReplyShape& s) { s.Authenticator = false; });
}
// Sets the stratum along with the code, since a stratum of 0 is what marks a reply as a kiss.
NtsReplyShape NtsReplyShape::Kiss(const char* code) const {
  return Changed(*this, [&](NtsReplyShape& s) {
    s.Stratum = 0;
    s.RefId = code;
  });
}
NtsReplyShape NtsReplyShape::Short() const {
  return Changed(*this, [](NtsReplyShape& s) { s.ShortSealedField = true; });
}

// Expects the 48-byte header in packet and appends the fields in order: identifier, authenticator,
// then the optional extra one. The order matters because the seal covers what stands in packet at
// that moment.
TNtsBytes NtsServerReply(TNtsBytes packet, const TNtsBytes& uniqueId, const TAesSivKey& serverToClient,
                         const NtsReplyShape& shape) {
  // Keeps the leap bits of NtpReply and replaces its version 3: 0x1C becomes 0x24.
  packet[0] = static_cast<std::uint8_t>((packet[0] & 0xC0) | 4 << 3 | 4);  // version 4, server
  packet[1] = shape.Stratum;
  for (int i = 0; i < 4; ++i) packet[12 + i] = static_cast<std::uint8_t>(shape.RefId[i]);
  TNtsBytes id = uniqueId;
  // One changed bit makes the identifier wrong but leaves its length right; uniqueId must not be
  // empty here.
  if (!shape.EchoId) id[0] ^= 1;
  PutField(packet, 0x0104, id);
  if (shape.Authenticator) {
    TNtsBytes plaintext;
    if (shape.ShortSealedField) PutField(plaintext, 0x0F00, TNtsBytes(4, 0x5A));
    for (const std::uint8_t fill : {0xC1, 0xC2}) {
      // Starting with the request's identifier makes the cookies new for each request, and the
      // fill tells the two apart: 32 bytes of identifier, then 68 of 0xC1 or 0xC2.
      TNtsBytes cookie = uniqueId;
      cookie.resize(100, fill);
      PutField(plaintext, 0x0204, cookie);
    }
    const TNtsBytes nonce(shape.NonceLength, 0x33);
    // The header and identifier go in as associated data, readable but authenticated, so a later
    // change to either makes the reply fail verification.
    const TNtsBytes sealed = AesSivSeal(serverToClient, {packet, nonce}, plaintext);
    TNtsBytes value;
    // Both lengths are written without padding, while the bytes below are padded: a 10-byte nonce
    // is announced as 10 and takes 12.
    PutBE16(value, nonce.size());
    PutBE16(value, sealed.size());
    value.insert(value.end(), nonce.begin(), nonce.end());
    value.insert(value.end(), Padded(nonce.size()) - nonce.size(), 0);
    value.insert(value.end(), sealed.begin(), sealed.end());
    value.insert(value.end(), Padded(sealed.size()) - sealed.size(), 0);
    PutField(packet, 0x0404, value);
  }
  // Added after sealing, so the authenticator doesn't cover it.
  if (shape.FieldAfterAuthenticator) PutField(packet, 0x0204, TNtsBytes(100, 0xEE));
  // Comes last, so the position counts in the finished packet and the seal isn't made over the
  // changed byte. It must lie within the packet.
  if (shape.FlipByte) packet[*shape.FlipByte] ^= 0x10;
  return packet;
}

// A request's fields: the 48-byte header, the unique identifier (4 + 32), the cookie.
constexpr std::size_t RequestIdAt = 52;
// 52 + 32 = 84, where the cookie field's own 4-byte head begins.
constexpr std::size_t RequestCookieFieldAt = RequestIdAt + 32;

// Goes by position alone and doesn't check the field's type; a request under 84 bytes gives an
// empty result.
TNtsBytes NtsRequestId(const TNtsBytes& request) {
  if (request.size() < RequestCookieFieldAt) return {};
  return TNtsBytes(request.begin() + RequestIdAt, request.begin() + RequestCookieFieldAt);
}

TNtsBytes NtsRequestCookie(const TNtsBytes& request) {
  if (request.size() < RequestCookieFieldAt + 4) return {};
  // The length at bytes 86 and 87 includes the field's head: 104 puts the end at 188, and the
  // cookie is bytes 88 to 187. A length that runs past the request gives an empty result.
  const std::size_t end = RequestCookieFieldAt + (request[RequestCookieFieldAt + 2] << 8 | request[RequestCookieFieldAt + 3]);
  if (end > request.size()) return {};
  return TNtsBytes(request.begin() + RequestCookieFieldAt + 4, request.begin() + static_cast<std::ptrdiff_t>(end));
}

TNtsBytes CertificateDer(X509* certificate) {
  // The first call, without a buffer, only measures; the second writes and moves the pointer it is
  // given, hence the separate out.
  const int length = i2d_X509(certificate, nullptr);
  if (length <= 0) return {};
  TNtsBytes der(static_cast<std::size_t>(length));
  unsigned char* out = der.data();
  return i2d_X509(certificate, &out) == length ? der : TNtsBytes{};
}

// Takes the first certificate in the file; a file that can't be opened or holds none gives empty
// bytes.
TNtsBytes CertificateDer(const std::string& pemFile) {
  const std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(pemFile.c_str(), "r"), BIO_free);
  const std::unique_ptr<X509, decltype(&X509_free)> certificate(
      file ? PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr) : nullptr, X509_free);
  return certificate ? CertificateDer(certificate.get()) : TNtsBytes{};
}

std::vector<TNtsBytes> CertificatesDer(const std::string& pemFile) {
  std::vector<TNtsBytes> certificates;
  const std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(pemFile.c_str(), "r"), BIO_free);
  while (file) {
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(
        PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr), X509_free);
    if (!certificate) break;
    certificates.push_back(CertificateDer(certificate.get()));
  }
  // The read that ends the loop leaves an error in OpenSSL's queue for this thread, where a later
  // TLS call could take it for its own.
  ERR_clear_error();
  return certificates;
}

// Two bytes of head, two of body length, then the body without padding: head 0x0004 with {0, 15}
// becomes 00 04 00 02 00 0F.
TNtsBytes NtsRecord(std::uint16_t head, const TNtsBytes& body) {
  TNtsBytes out;
  PutBE16(out, head);
  PutBE16(out, body.size());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TNtsBytes GoodNtsAnswer(std::uint16_t ntpPort) {
  TNtsBytes answer = NtsRecord(0x8001, {0, 0});
  const auto add = [&](const TNtsBytes& record) { answer.insert(answer.end(), record.begin(), record.end()); };
  add(NtsRecord(0x0004, {0, 15}));
  // The port goes high byte first: 4123 is 0x10, 0x1B.
  add(NtsRecord(0x0007, {static_cast<std::uint8_t>(ntpPort >> 8), static_cast<std::uint8_t>(ntpPort)}));
  // Each of the eight bodies has its own fill, 0xA0 to 0xA7, so a test can tell which one a client
  // used.
  for (int i = 0; i < 8; ++i) add(NtsRecord(0x0005, TNtsBytes(100, static_cast<std::uint8_t>(0xA0 + i))));
  add(NtsRecord(0x8000, {}));
  return answer;
}

FakeResponder NtsReplies(const std::unique_ptr<FakeNtsKeyExchange>& keyExchange, NtpTimestamp time,
                         std::vector<NtsReplyShape> shapes) {
  // Holds the pointer by reference, so it may be filled after this call, but it must outlive the
  // responder and be set before the first request. The keys are read for each request, so a new
  // key exchange takes effect at once.
  return [&keyExchange, time, shapes = std::move(shapes)](const TIdBytes& request) {
    std::vector<FakeDatagram> replies;
    for (const NtsReplyShape& shape : shapes)
      replies.push_back({NtsServerReply(NtpReply(request, time, time), NtsRequestId(request),
                                        keyExchange->Keys().ServerToClient, shape),
                         std::chrono::microseconds(2000 * replies.size())});
    return replies;
  };
}

FakeNtsKeyExchange::FakeNtsKeyExchange(const TNtsServerPlace& place, TBehaviour behaviour)
    : FBehaviour(std::move(behaviour)), FDir(place.Dir), FListening(ListenTcp()) {
  FPort = LocalPort(FListening);
  // Started last, because Serve reads the port's socket, the folder and the behaviour.
  FThread = std::thread([this] { Serve(); });
}

FakeNtsKeyExchange::~FakeNtsKeyExchange() {
  FStop = true;
  // Serve looks at FStop between connections and between pieces of an answer, so the join waits
  // for whatever blocking step is under way.
  FThread.join();
  CloseSocket(FListening);
}

// A copy under the lock, since Serve replaces the keys at each exchange; the latest one wins.
TNtsKeys FakeNtsKeyExchange::Keys() const {
  const std::lock_guard guard(FLock);
  return FKeys;
}

void FakeNtsKeyExchange::Serve() {
  const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
  SSL_CTX_set_max_proto_version(context.get(), FBehaviour.MaxTlsVersion);
  const std::string certificate = FDir + "/" + FBehaviour.Certificate;
  SSL_CTX_use_certificate_chain_file(context.get(), (certificate + ".pem").c_str());
  SSL_CTX_use_PrivateKey_file(context.get(), (certificate + ".key").c_str(), SSL_FILETYPE_PEM);
  // OpenSSL hands this pointer to SelectAlpn; FBehaviour outlives the context because the
  // destructor joins the thread first.
  SSL_CTX_set_alpn_select_cb(context.get(), SelectAlpn, &FBehaviour);
  while (!FStop) {
    if (!WaitReadable(FListening, 20)) continue;
    const TFakeSocket connection = AcceptTcp(FListening);
    if (connection < 0) continue;
    SSL* const ssl = SSL_new(context.get());
    SSL_set_fd(ssl, static_cast<int>(connection));
    if (SSL_accept(ssl) == 1) {
      ++FHandshakes;
      std::uint8_t request[512];
      // The request's content isn't looked at: whatever arrives, the same prepared answer goes
      // out.
      if (SSL_read(ssl, request, sizeof request) > 0) {
        TNtsKeys keys;
        const char label[] = "EXPORTER-network-time-security";
        for (const std::uint8_t direction : {0, 1}) {
          // The last byte of the context tells the directions apart, 0 for client to server and 1
          // for server to client, so one session yields two different keys. The label goes in
          // without its closing zero.
          const unsigned char exportContext[] = {0, 0, 0, 15, direction};
          SSL_export_keying_material(ssl, direction == 0 ? keys.ClientToServer.data() : keys.ServerToClient.data(),
                                     32, label, sizeof label - 1, exportContext, sizeof exportContext, 1);
        }
        {
          // Stored before the answer is sent, so a client that has the answer and asks for the
          // time finds the matching keys in NtsReplies.
          const std::lock_guard guard(FLock);
          FKeys = keys;
        }
        const TNtsBytes& answer = FBehaviour.Answer;
        // Size 0 means the whole answer at once. The 854 bytes of GoodNtsAnswer in pieces of 100
        // take nine writes, the last of 54. An empty answer never enters the loop, so a step of 0
        // does no harm.
        const std::size_t piece = FBehaviour.PieceSize == 0 ? answer.size() : FBehaviour.PieceSize;
        for (std::size_t at = 0; at < answer.size() && !FStop; at += piece) {
          if (at != 0) std::this_thread::sleep_for(FBehaviour.PieceGap);
          if (SSL_write(ssl, answer.data() + at, static_cast<int>(std::min(piece, answer.size() - at))) <= 0) break;
        }
      }
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    CloseSocket(connection);
  }
}

// Null when the server's source isn't an NTS one; the cast passes a null source through as null.
// The session still belongs to the source.
const TNtsSession* SessionOf(const TServerGroup& group, const std::string& server) {
  const auto* source = dynamic_cast<const TNtsSource*>(group.Source(server));
  return source ? source->Session() : nullptr;
}
