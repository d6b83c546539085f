#pragma once
// What Network Time Security keeps of one server: where it is, and what its key
// exchange gave (the keys, the cookies, where the NTP requests go, who the certificate
// said the server was). Plain data, below everything that makes or uses it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sntp/IdAddress.h"
#include "sntp/tls/IdAesSiv.h"

// A server written "nts://HOST" or "nts://HOST:PORT" (the key exchange's port, 4460
// when not given; HOST a name, an IPv4 address or an IPv6 address in brackets).
struct TNtsServer {
  std::string Host;  // as written, brackets and all
  std::uint16_t Port = 0;
  bool operator==(const TNtsServer&) const = default;
};

// The keys the key exchange exported.
struct TNtsKeys {
  TAesSivKey ClientToServer{};
  TAesSivKey ServerToClient{};
};

// When every certificate of the chain a key exchange verified is valid: from the latest
// start of them to the earliest end.
struct TCertificateValidity {
  std::chrono::sys_seconds From;
  std::chrono::sys_seconds Until;
  bool Holds(std::chrono::sys_seconds at) const { return From <= at && at <= Until; }
  bool operator==(const TCertificateValidity&) const = default;
};

// The root of the trust store that a verified chain ends in. Anyone may mint keys for
// many names, but what vouches for them all is one anchor: who holds it (a company's
// TLS-inspecting proxy, say) can speak for every server whose chain ends there.
struct TTrustAnchor {
  std::string Name;               // its subject's common name, else the whole subject
  std::vector<std::uint8_t> Key;  // its SubjectPublicKeyInfo, DER: anchors of one key are one
  bool operator==(const TTrustAnchor&) const = default;
};

struct TNtsSession {
  TNtsKeys Keys;
  std::vector<std::vector<std::uint8_t>> Cookies;
  // The server the key exchange named for NTP (its Server record), if it named one.
  std::optional<std::string> NtpServer;
  // Where every NTP request of the session goes: the address the key exchange was made
  // with, or NtpServer's, looked up once; the port the key exchange named, else 123.
  // Never looked up again, so the requests can't go to a server without the keys.
  TIdPeer NtpPeer;
  std::string CertificateSubject;
  // The server certificate's public key (its SubjectPublicKeyInfo, DER): whoever holds
  // the key can answer as any host its certificates name.
  std::vector<std::uint8_t> PublicKey;
  TCertificateValidity Validity;
  TTrustAnchor Anchor;
  // Whether this computer's clock was outside Validity at the key exchange, which went
  // on because the caller left the dates for a time that servers agree on.
  bool DatesLeftForLater = false;
  std::vector<std::uint16_t> Warnings;
};
