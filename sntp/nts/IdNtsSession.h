#pragma once
// What Network Time Security keeps of one server: where it is, and what its key
// exchange gave (the keys, the cookies, where the NTP requests go, who the certificate
// said the server was). Plain data, below everything that makes or uses it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sntp/nts/IdAesSiv.h"
#include "sntp/os/IdStack.h"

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
