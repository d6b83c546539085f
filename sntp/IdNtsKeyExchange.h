#pragma once
// Network Time Security's key exchange (RFC 8915, section 4) over TLS 1.3: the server's
// certificate checked against the system's trust store and the server's name or
// address, ALPN "ntske/1" checked after the handshake, the two keys exported, the
// answer read strictly. Runs off the window's thread, as a name lookup does.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sntp/IdNtsPacket.h"

// A server written "nts://HOST" or "nts://HOST:PORT" (the key exchange's port, 4460
// when not given; HOST a name, an IPv4 address or an IPv6 address in brackets).
struct TNtsServer {
  std::string Host;  // as written, brackets and all
  std::uint16_t Port = 0;
  bool operator==(const TNtsServer&) const = default;
};

// The server a text names, or nothing for any text that isn't such an NTS server
// (a plain server, then).
std::optional<TNtsServer> ParseNtsServer(std::string_view text);

// What a key exchange gave: the keys, the cookies, where the NTP requests go, and who
// the certificate said the server was.
struct TNtsSession {
  TNtsKeys Keys;
  std::vector<std::vector<std::uint8_t>> Cookies;
  std::string NtpHost;
  std::uint16_t NtpPort = 123;
  std::string CertificateSubject;
  std::vector<std::uint16_t> Warnings;
};

// Runs the key exchange within `timeLimit`. Raises EIdNtsError, its message saying in
// words what failed, or the socket error of a failed lookup or connection.
TNtsSession NtsKeyExchange(const TNtsServer& server, std::chrono::milliseconds timeLimit);

// Fills `out` with bytes from the cryptographic random source.
void NtsRandomBytes(std::span<std::uint8_t> out);
