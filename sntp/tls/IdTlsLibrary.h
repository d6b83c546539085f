#pragma once
// What Network Time Security and the web client need of a TLS and crypto library, and
// the boundary of the module that gives it (libquorvel-tls.so, quorvel-tls.dll, built
// from tls/): the key exchange's TLS part, a web server's TLS connection (through a
// proxy's tunnel where there is one), AES-SIV and random bytes. The module is loaded at the first use,
// so a program that never syncs with an NTS server never loads OpenSSL.
//
// What crosses the boundary: TTlsLibrary's calls, with the types of IdNtsSession.h,
// IdAesSiv.h and the standard library; and, out of KeyExchange, the exceptions
// EIdNtsError and EIdSocketError, and out of ConnectWeb and its stream EIdWebTimeError. Of the core, the module links
// only what keeps no state (the sockets, the key exchange's records, the exceptions), built from the same sources by
// the same compiler, so both sides agree on every type that crosses; it exports its entry alone.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sntp/tls/IdAesSiv.h"
#include "sntp/tls/IdNtsSession.h"

// Where a web client's connection goes: the server, reached at `Peer`, or through the
// proxy at `Peer`, asked for a tunnel to the server.
struct TWebTarget {
  std::string Host;  // as written, brackets and all: the certificate must name it
  std::uint16_t Port = 443;
  TIdPeer Peer;
  std::optional<std::string> Proxy;  // "proxy.example:3128", when the connection goes through one
};

// Who a server's certificate names, its key, when its chain is valid, and the anchor
// the chain ends in.
struct TCertificateFacts {
  std::string Subject;
  std::vector<std::uint8_t> PublicKey;  // SubjectPublicKeyInfo, DER
  TCertificateValidity Validity;
  TTrustAnchor Anchor;
};

// A TLS connection to a web server, its certificate's chain and name checked (its
// dates are the caller's to weigh). Each call waits at most until `deadline`, then
// raises EIdWebTimedOut; a failed connection raises EIdWebTimeError.
class TTlsStream {
public:
  using TDeadline = std::chrono::steady_clock::time_point;
  virtual ~TTlsStream() = default;
  virtual void Send(std::span<const std::uint8_t> data, TDeadline deadline) = 0;
  // What came, at most `buffer`'s size; 0 once the server closed the connection.
  virtual std::size_t Receive(std::span<std::uint8_t> buffer, TDeadline deadline) = 0;
  virtual const TCertificateFacts& Certificate() const = 0;
};

class TTlsLibrary {
public:
  virtual ~TTlsLibrary() = default;
  // The key exchange with `server` at `peer` (its address, looked up), on the calling
  // thread within the time limit; the session's NTP peer is that address. Raises
  // EIdNtsError with the reason in words, or the connection's socket error.
  virtual TNtsSession KeyExchange(const TNtsServer& server, const TIdPeer& peer,
                                  std::chrono::milliseconds timeLimit) const = 0;
  // A TLS 1.2 or 1.3 connection to a web server, within the time limit: the TCP
  // connection, the proxy's tunnel, the handshake. Raises EIdWebTimeError with the
  // reason in words (EIdWebTimedOut when the time is up), or the connection's socket
  // error.
  virtual std::unique_ptr<TTlsStream> ConnectWeb(const TWebTarget& target,
                                                 std::chrono::milliseconds timeLimit) const = 0;
  virtual std::vector<std::uint8_t> AesSivSeal(const TAesSivKey& key, const TAesSivHeaders& headers,
                                               std::span<const std::uint8_t> plaintext) const = 0;
  virtual std::optional<std::vector<std::uint8_t>> AesSivOpen(const TAesSivKey& key, const TAesSivHeaders& headers,
                                                              std::span<const std::uint8_t> sealed) const = 0;
  // Fills `out` from the cryptographic random source.
  virtual void RandomBytes(std::span<std::uint8_t> out) const = 0;
  // The trust store is read at the first key exchange and kept for the run: a change
  // of the system's trust reaches the program at its next start. This reads it again
  // at the next key exchange (the tests change the trust within one run).
  virtual void ReloadTrustStore() const = 0;
};

// The name of the function the module exports, which gives its TTlsLibrary.
inline constexpr char TlsModuleEntry[] = "QuorvelTlsLibrary";

// The library, loaded at the first call. Raises EIdNtsError when it can't be loaded.
const TTlsLibrary& TlsLibrary();

// AES-SIV sealing: the tag and the ciphertext.
std::vector<std::uint8_t> AesSivSeal(const TAesSivKey& key, const TAesSivHeaders& headers,
                                     std::span<const std::uint8_t> plaintext);

// The plaintext of a sealed message, or nothing when it is shorter than a tag or was
// not sealed with this key and these headers.
std::optional<std::vector<std::uint8_t>> AesSivOpen(const TAesSivKey& key, const TAesSivHeaders& headers,
                                                    std::span<const std::uint8_t> sealed);
