#include "tls/IdOpenSslLibrary.h"

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>

#include "sntp/IdException.h"
#include "sntp/IdHostText.h"
#include "sntp/IdSocketErrors.h"
#include "sntp/nts/IdNtsRecords.h"
#include "sntp/os/IdStack.h"
#include "sntp/web/IdHttp.h"
#include "tls/IdOpenSslAesSiv.h"
#include "tls/IdTrustStore.h"

// The OpenSSL implementation of the TLS library: the connections of the key exchange
// and of the web client, and the calls on their parts.

namespace {

using TClock = std::chrono::steady_clock;

constexpr unsigned char Alpn[] = {7, 'n', 't', 's', 'k', 'e', '/', '1'};
constexpr unsigned char WebAlpn[] = {8, 'h', 't', 't', 'p', '/', '1', '.', '1'};

// What a connection is for: NTS's key exchange (TLS 1.3 alone, ALPN ntske/1 required)
// or a web server's time (TLS 1.2 or 1.3, HTTP/1.1 offered). Each fails with its own
// errors.
enum class TTlsUse { Nts, Web };
constexpr char ExporterLabel[] = "EXPORTER-network-time-security";

struct TSslFree {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
  void operator()(SSL* ssl) const { SSL_free(ssl); }
  void operator()(X509* certificate) const { X509_free(certificate); }
  void operator()(BIO* bio) const { BIO_free(bio); }
};

// An address written as digits and dots, which the certificate must name as an address.
bool IPv4Text(const std::string& host) {
  // Any character besides digits and dots makes the host a name, even where LiteralIPv4 accepts
  // the text.
  return LiteralIPv4(host).has_value() &&
         std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// OpenSSL works out a certificate's extensions (its key identifiers among them) at its
// first use in a verification, under the certificate's own lock, while a verification
// on another thread may already compare them unlocked: ThreadSanitizer saw
// ASN1_STRING_set beside ASN1_STRING_cmp when key exchanges ran at once. The trust
// anchors are shared by every key exchange, so theirs are worked out here, before any.
void CacheAnchorsExtensions(X509_STORE* store) {
  STACK_OF(X509_OBJECT)* const objects = X509_STORE_get0_objects(store);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i)
    if (X509* const anchor = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i))) X509_check_purpose(anchor, -1, 0);
}

// The TLS settings and trust of every connection of one use: made at the first, with
// the trust store read then, and kept for the run (making them is most of a key
// exchange's cost).
class TClientContext {
public:
  explicit TClientContext(TTlsUse use) : FUse(use) {}
  // A new connection's TLS state, or nothing when the library can't be set up.
  SSL* NewConnection() {
    const std::lock_guard guard(FLock);
    if (!FContext) FContext.reset(MakeContext(FUse));
    return FContext ? SSL_new(FContext.get()) : nullptr;
  }
  // The next connection reads the trust store again; connections under way keep theirs.
  void Forget() {
    const std::lock_guard guard(FLock);
    FContext.reset();
  }

private:
  static SSL_CTX* MakeContext(TTlsUse use) {
    std::unique_ptr<SSL_CTX, TSslFree> context(SSL_CTX_new(TLS_client_method()));
    const int oldest = use == TTlsUse::Nts ? TLS1_3_VERSION : TLS1_2_VERSION;
    if (!context || SSL_CTX_set_min_proto_version(context.get(), oldest) != 1 || !LoadSystemTrustStore(context.get()))
      return nullptr;
    CacheAnchorsExtensions(SSL_CTX_get_cert_store(context.get()));
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    // The chain and the name are checked here; the dates are checked by the caller,
    // against the program's own clock, which may be the wrong one (TNtsSession::Validity).
    X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(context.get()), X509_V_FLAG_NO_CHECK_TIME);
    return context.release();
  }

  TTlsUse FUse;
  std::mutex FLock;
  std::unique_ptr<SSL_CTX, TSslFree> FContext;
};

TClientContext& ClientContext(TTlsUse use) {
  static TClientContext nts(TTlsUse::Nts);
  static TClientContext web(TTlsUse::Web);
  return use == TTlsUse::Nts ? nts : web;
}

// A name as RFC 2253 writes it: "CN=localhost".
std::string SubjectText(const X509_NAME* name) {
  const std::unique_ptr<BIO, TSslFree> text(BIO_new(BIO_s_mem()));
  if (!text || X509_NAME_print_ex(text.get(), name, 0, XN_FLAG_RFC2253) < 0) return {};
  char* data = nullptr;
  const long length = BIO_get_mem_data(text.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

// A name as people call it: its common name, else the whole of it. (Read into a buffer
// of its own: OpenSSL's freeing macros would write this file's name into the module.)
std::string NameOf(X509_NAME* name) {
  char common[256];
  const int length = X509_NAME_get_text_by_NID(name, NID_commonName, common, sizeof common);
  if (length <= 0) return SubjectText(name);
  return std::string(common, static_cast<std::size_t>(length));
}

// A certificate's SubjectPublicKeyInfo, DER; empty when it can't be had.
std::vector<std::uint8_t> KeyOf(X509* certificate) {
  X509_PUBKEY* const key = certificate != nullptr ? X509_get_X509_PUBKEY(certificate) : nullptr;
  const int length = key != nullptr ? i2d_X509_PUBKEY(key, nullptr) : 0;
  if (length <= 0) return {};
  std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
  unsigned char* out = der.data();
  if (i2d_X509_PUBKEY(key, &out) != length) return {};
  return der;
}

// A certificate's date as an instant of UTC.
std::optional<std::chrono::sys_seconds> Instant(const ASN1_TIME* time) {
  std::tm broken{};
  if (time == nullptr || ASN1_TIME_to_tm(time, &broken) != 1) return std::nullopt;
  const std::chrono::year_month_day day{std::chrono::year(broken.tm_year + 1900),
                                        std::chrono::month(static_cast<unsigned>(broken.tm_mon + 1)),
                                        std::chrono::day(static_cast<unsigned>(broken.tm_mday))};
  return std::chrono::sys_days(day) + std::chrono::hours(broken.tm_hour) + std::chrono::minutes(broken.tm_min) +
         std::chrono::seconds(broken.tm_sec);
}

// A connection of the key exchange or the web client: a TCP socket, a proxy's tunnel
// where there is one, and TLS over it, every wait bounded by a deadline (the time limit
// at first).
class TTlsConnection {
public:
  TTlsConnection(TTlsUse use, std::string host, std::chrono::milliseconds timeLimit)
      : FUse(use), FHost(std::move(host)), FDeadline(TClock::now() + timeLimit), FTimeLimit(timeLimit) {}
  ~TTlsConnection() {
    if (FSsl) SSL_shutdown(FSsl.get());
    FSsl.reset();
    if (FSocket != IdInvalidSocket) IdCloseSocket(FSocket);
  }
  TTlsConnection(const TTlsConnection&) = delete;
  TTlsConnection& operator=(const TTlsConnection&) = delete;

  void Connect(const TIdPeer& peer) {
    if (const int error = IdOpenTCPConnection(peer, FSocket)) RaiseSocketError(error);
    bool writable = false;
    while (!writable) {
      if (const int error = IdWaitWritable(FSocket, MillisecondsLeft(), writable)) RaiseSocketError(error);
      // A wait that ends early goes round again; only a spent deadline gives up.
      if (!writable && MillisecondsLeft() == 0) TimedOut();
    }
    // Writable means only that the attempt has ended, so its outcome is asked for separately.
    if (const int error = IdConnectionError(FSocket)) RaiseSocketError(error);
  }

  // Asks the proxy connected to for a tunnel to the server, in plain HTTP.
  void Tunnel(const std::string& proxy, const std::string& authority) {
    const std::unique_ptr<BIO, TSslFree> raw(BIO_new_socket(static_cast<int>(FSocket), BIO_NOCLOSE));
    if (!raw) Fail("the TLS library could not be set up");
    const std::string request = HttpConnectRequest(authority);
    std::size_t sent = 0;
    while (sent < request.size()) {
      const int result = RetryRaw(
          *raw, [&] { return BIO_write(raw.get(), request.data() + sent, static_cast<int>(request.size() - sent)); });
      if (result <= 0) Fail("the proxy " + proxy + " closed the connection");
      sent += static_cast<std::size_t>(result);
    }
    // Read a byte at a time: what follows the proxy's answer is the server's.
    THttpHeadReader reader;
    for (;;) {
      std::uint8_t byte = 0;
      const int result = RetryRaw(*raw, [&] { return BIO_read(raw.get(), &byte, 1); });
      if (result <= 0) Fail("the proxy " + proxy + " closed the connection before it answered");
      if (reader.Read({&byte, 1}) == THttpHeadState::Complete) break;
    }
    const THttpHead& head = reader.Head();
    if (head.Status == 407)
      Fail("the proxy " + proxy + " asks for a password (" + head.StatusText +
           "), which this program doesn't send: use a proxy that lets it through without one, or exempt the server "
           "(no_proxy)");
    if (head.Status != 200)
      Fail("the proxy " + proxy + " refused the tunnel to " + authority + " (" + head.StatusText + ")");
  }

  void Handshake() {
    FSsl.reset(ClientContext(FUse).NewConnection());
    if (!FSsl) Fail("the TLS library could not be set up");
    const std::string host = Unbracketed(FHost);
    const bool address = IPv4Text(host) || host.find(':') != std::string::npos;
    X509_VERIFY_PARAM* const check = SSL_get0_param(FSsl.get());
    const bool named = address ? X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str()) == 1
                               : SSL_set_tlsext_host_name(FSsl.get(), host.c_str()) == 1 &&
                                     SSL_set1_host(FSsl.get(), host.c_str()) == 1;
    const bool nts = FUse == TTlsUse::Nts;
    if (!named || SSL_set_alpn_protos(FSsl.get(), nts ? Alpn : WebAlpn, nts ? sizeof Alpn : sizeof WebAlpn) != 0 ||
        SSL_set_fd(FSsl.get(), static_cast<int>(FSocket)) != 1)
      Fail("the TLS library could not be set up");
    ERR_clear_error();
    const int result = Retry([&] { return SSL_connect(FSsl.get()); });
    if (result != 1) Fail(HandshakeFailure());
    // A web server may ignore ALPN: HTTP/1.1 is what it speaks without it.
    if (!nts) return;
    // The libraries go on with a server that ignores ALPN.
    const unsigned char* selected = nullptr;
    unsigned int selectedLength = 0;
    SSL_get0_alpn_selected(FSsl.get(), &selected, &selectedLength);
    if (selectedLength != sizeof Alpn - 1 || !std::equal(selected, selected + selectedLength, Alpn + 1))
      Fail("the server doesn't offer NTS (it did not take ALPN ntske/1)");
  }

  void Write(const std::vector<std::uint8_t>& data) {
    // By default SSL_write succeeds only once all the data is written, and a repeated call must
    // pass the same data, as this one does.
    const int result = Retry([&] { return SSL_write(FSsl.get(), data.data(), static_cast<int>(data.size())); });
    if (result <= 0) Fail("the connection failed while sending the request");
  }

  // Each piece is read once, as it comes, until the answer is whole.
  TNtsKeyExchangeAnswer ReadAnswer() {
    TNtsAnswerReader reader;
    std::uint8_t chunk[4096];
    for (;;) {
      const int result = Retry([&] { return SSL_read(FSsl.get(), chunk, sizeof chunk); });
      // A close by the server before the answer is complete ends here too.
      if (result <= 0) Fail("the server's answer was cut short");
      if (reader.Read({chunk, static_cast<std::size_t>(result)}) == TNtsAnswerState::Complete) return reader.Answer();
    }
  }

  TAesSivKey ExportKey(std::uint8_t direction) {
    TAesSivKey key{};
    // Both ends must use the same label and context, or their keys differ with no error here. The
    // direction is 0 for client to server, 1 for server to client; the label goes without its
    // terminating zero.
    const unsigned char context[] = {0, NtsProtocolNTPv4, 0, NtsAeadAesSivCmac256, direction};
    if (SSL_export_keying_material(FSsl.get(), key.data(), key.size(), ExporterLabel, sizeof ExporterLabel - 1, context,
                                   sizeof context, 1) != 1)
      Fail("the keys could not be exported");
    return key;
  }

  std::string Subject() {
    const std::unique_ptr<X509, TSslFree> certificate(SSL_get1_peer_certificate(FSsl.get()));
    return certificate ? SubjectText(X509_get_subject_name(certificate.get())) : std::string();
  }

  std::vector<std::uint8_t> PublicKey() const { return KeyOf(SSL_get0_peer_certificate(FSsl.get())); }

  // The last certificate of the verified chain: the store's own root.
  TTrustAnchor Anchor() const {
    STACK_OF(X509)* const chain = SSL_get0_verified_chain(FSsl.get());
    const int length = chain != nullptr ? sk_X509_num(chain) : 0;
    if (length == 0) return {};
    X509* const root = sk_X509_value(chain, length - 1);
    return {NameOf(X509_get_subject_name(root)), KeyOf(root)};
  }

  // When the whole verified chain is valid; a date that can't be read gives an empty window.
  TCertificateValidity Validity() const {
    TCertificateValidity validity{std::chrono::sys_seconds::min(), std::chrono::sys_seconds::max()};
    STACK_OF(X509)* const chain = SSL_get0_verified_chain(FSsl.get());
    const int length = chain != nullptr ? sk_X509_num(chain) : 0;
    if (length == 0) return {std::chrono::sys_seconds::max(), std::chrono::sys_seconds::min()};
    for (int i = 0; i < length; ++i) {
      X509* const certificate = sk_X509_value(chain, i);
      const std::optional<std::chrono::sys_seconds> from = Instant(X509_get0_notBefore(certificate));
      const std::optional<std::chrono::sys_seconds> until = Instant(X509_get0_notAfter(certificate));
      if (!from || !until) return {std::chrono::sys_seconds::max(), std::chrono::sys_seconds::min()};
      validity.From = std::max(validity.From, *from);
      validity.Until = std::min(validity.Until, *until);
    }
    return validity;
  }

  // What the web client reads: `deadline` bounds each call from now on.
  void Send(std::span<const std::uint8_t> data, TClock::time_point deadline) {
    FDeadline = deadline;
    std::size_t sent = 0;
    while (sent < data.size()) {
      const int result =
          Retry([&] { return SSL_write(FSsl.get(), data.data() + sent, static_cast<int>(data.size() - sent)); });
      if (result <= 0) Fail("the connection failed while sending the request");
      sent += static_cast<std::size_t>(result);
    }
  }

  std::size_t Receive(std::span<std::uint8_t> buffer, TClock::time_point deadline) {
    FDeadline = deadline;
    const int result = Retry([&] { return SSL_read(FSsl.get(), buffer.data(), static_cast<int>(buffer.size())); });
    if (result > 0) return static_cast<std::size_t>(result);
    // A server that closes without TLS's own close is taken as closed too: the answer
    // read so far is whole or not by its own measure.
    return 0;
  }

  [[noreturn]] void Fail(const std::string& why) const {
    if (FUse == TTlsUse::Nts) throw EIdNtsError(why);
    throw EIdWebTimeError(why);
  }

private:
  int MillisecondsLeft() const {
    // Rounded up, so 0.4 ms left counts as 1 and 0 means the deadline has passed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(FDeadline - TClock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(left, 0));
  }

  [[noreturn]] void TimedOut() const {
    const std::string why = "no answer within " + std::to_string(FTimeLimit.count()) + " ms";
    if (FUse == TTlsUse::Nts) throw EIdNtsTimedOut(why);
    throw EIdWebTimedOut(why);
  }

  // A call on the plain socket made again, after a wait, while it wants one. The
  // deadline is looked at on every turn: a peer that never stops sending (interim
  // answers as fast as it can) is held to it as one that is silent.
  template <class Call>
  int RetryRaw(BIO& raw, const Call& call) {
    for (;;) {
      if (MillisecondsLeft() == 0) TimedOut();
      const int result = call();
      if (result > 0 || !BIO_should_retry(&raw)) return result;
      bool ready = false;
      const int wait = BIO_should_read(&raw) ? IdWaitReadable(FSocket, MillisecondsLeft(), ready)
                                             : IdWaitWritable(FSocket, MillisecondsLeft(), ready);
      if (wait != 0) RaiseSocketError(wait);
    }
  }

  // An SSL call made again, after a wait for the socket, while it wants one; the
  // deadline is looked at on every turn, as RetryRaw does.
  template <class Call>
  int Retry(const Call& call) {
    for (;;) {
      if (MillisecondsLeft() == 0) TimedOut();
      const int result = call();
      if (result > 0) return result;
      const int error = SSL_get_error(FSsl.get(), result);
      if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return result;
      bool ready = false;
      const int wait = error == SSL_ERROR_WANT_READ ? IdWaitReadable(FSocket, MillisecondsLeft(), ready)
                                                    : IdWaitWritable(FSocket, MillisecondsLeft(), ready);
      if (wait != 0) RaiseSocketError(wait);
    }
  }

  std::string HandshakeFailure() const {
    const long verified = SSL_get_verify_result(FSsl.get());
    if (verified != X509_V_OK)
      return std::string("the server's certificate is not trusted (") + X509_verify_cert_error_string(verified) + ")";
    const unsigned long error = ERR_peek_last_error();
    switch (ERR_GET_REASON(error)) {
      case SSL_R_UNSUPPORTED_PROTOCOL:
      case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
      case SSL_R_NO_PROTOCOLS_AVAILABLE:
        return FUse == TTlsUse::Nts ? "the server doesn't speak TLS 1.3" : "the server speaks neither TLS 1.2 nor 1.3";
      case SSL_R_TLSV1_ALERT_NO_APPLICATION_PROTOCOL: return "the server doesn't offer NTS (it refused ALPN ntske/1)";
      default: break;
    }
    if (error == 0) return "the server closed the connection during the TLS handshake";
    const char* reason = ERR_reason_error_string(error);
    return std::string("the TLS handshake failed (") + (reason != nullptr ? reason : "unknown reason") + ")";
  }

  TTlsUse FUse;
  std::string FHost;
  TClock::time_point FDeadline;
  std::chrono::milliseconds FTimeLimit;
  TIdSocketHandle FSocket = IdInvalidSocket;
  // Null until Handshake; Write, ReadAnswer, ExportKey and Subject use it unchecked and must come
  // after.
  std::unique_ptr<SSL, TSslFree> FSsl;
};

TNtsSession Exchange(const TNtsServer& server, const TIdPeer& peer, std::chrono::milliseconds timeLimit) {
  TTlsConnection connection(TTlsUse::Nts, server.Host, timeLimit);
  connection.Connect(peer);
  connection.Handshake();
  connection.Write(NtsKeyExchangeRequest());
  const TNtsKeyExchangeAnswer answer = connection.ReadAnswer();
  TNtsSession session;
  session.Keys = {connection.ExportKey(0), connection.ExportKey(1)};
  session.Cookies = answer.Cookies;
  session.NtpServer = answer.Server;
  session.NtpPeer = {peer.Address, answer.Port.value_or(123)};
  session.CertificateSubject = connection.Subject();
  session.PublicKey = connection.PublicKey();
  session.Validity = connection.Validity();
  session.Anchor = connection.Anchor();
  session.Warnings = answer.Warnings;
  return session;
}

class TWebStream final : public TTlsStream {
public:
  TWebStream(const TWebTarget& target, std::chrono::milliseconds timeLimit)
      : FConnection(TTlsUse::Web, target.Host, timeLimit) {
    FConnection.Connect(target.Peer);
    if (target.Proxy) FConnection.Tunnel(*target.Proxy, target.Host + ":" + std::to_string(target.Port));
    FConnection.Handshake();
    FCertificate = {FConnection.Subject(), FConnection.PublicKey(), FConnection.Validity(), FConnection.Anchor()};
  }
  void Send(std::span<const std::uint8_t> data, TDeadline deadline) override { FConnection.Send(data, deadline); }
  std::size_t Receive(std::span<std::uint8_t> buffer, TDeadline deadline) override {
    return FConnection.Receive(buffer, deadline);
  }
  const TCertificateFacts& Certificate() const override { return FCertificate; }

private:
  TTlsConnection FConnection;
  TCertificateFacts FCertificate;
};

class TOpenSslLibrary final : public TTlsLibrary {
public:
  TOpenSslLibrary() { InitialiseOpenSsl(); }
  TNtsSession KeyExchange(const TNtsServer& server, const TIdPeer& peer,
                          std::chrono::milliseconds timeLimit) const override {
    return Exchange(server, peer, timeLimit);
  }
  std::unique_ptr<TTlsStream> ConnectWeb(const TWebTarget& target, std::chrono::milliseconds timeLimit) const override {
    return std::make_unique<TWebStream>(target, timeLimit);
  }
  void ReloadTrustStore() const override {
    ClientContext(TTlsUse::Nts).Forget();
    ClientContext(TTlsUse::Web).Forget();
  }
  std::vector<std::uint8_t> AesSivSeal(const TAesSivKey& key, const TAesSivHeaders& headers,
                                       std::span<const std::uint8_t> plaintext) const override {
    return OpenSslAesSivSeal(key, headers, plaintext);
  }
  std::optional<std::vector<std::uint8_t>> AesSivOpen(const TAesSivKey& key, const TAesSivHeaders& headers,
                                                      std::span<const std::uint8_t> sealed) const override {
    return OpenSslAesSivOpen(key, headers, sealed);
  }
  void RandomBytes(std::span<std::uint8_t> out) const override {
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
      throw EIdNtsError("NTS: the cryptographic random source failed");
  }
};

}  // namespace

const TTlsLibrary& OpenSslLibrary() {
  // Made once, at the first call, even when threads race to it.
  static const TOpenSslLibrary library;
  return library;
}
