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

#include "sntp/nts/IdNtsPacket.h"
#include "sntp/os/IdStack.h"

// A server written "nts://HOST" or "nts://HOST:PORT" (the key exchange's port, 4460
// when not given; HOST a name, an IPv4 address or an IPv6 address in brackets).
struct TNtsServer {
  std::string Host;  // as written, brackets and all
  std::uint16_t Port = 0;
  bool operator==(const TNtsServer&) const = default;
};

// Whether a text is meant as an NTS server: it begins with "nts:" in any letter case,
// or holds "://" (an address written as a URL). Such a text is never a plain server,
// so a mistyped NTS server can't get its time unauthenticated.
bool MeantAsNtsServer(std::string_view text);

// The NTS server a text names, or nothing for a text that isn't meant as one (a plain
// server, then). Raises EIdNtsError ("'TEXT' is not a server: write nts://HOST or
// nts://HOST:PORT") for a text meant as one that names none.
std::optional<TNtsServer> ParseNtsServer(std::string_view text);

// What a key exchange gave: the keys, the cookies, where the NTP requests go, and who
// the certificate said the server was.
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
  std::vector<std::uint16_t> Warnings;
};

// Runs the key exchange within `timeLimit`, the names looked up on a worker thread.
// Raises EIdNtsError, its message saying in words what failed, or the socket error of
// a failed lookup or connection.
TNtsSession NtsKeyExchange(const TNtsServer& server, std::chrono::milliseconds timeLimit);

// Fills `out` with bytes from the cryptographic random source.
void NtsRandomBytes(std::span<std::uint8_t> out);
