#pragma once
// NTPv4 packets with Network Time Security's extension fields (RFC 8915, section 5;
// RFC 7822): the client's request, sealed with the client-to-server key, and the check
// of a datagram that claims to answer it. After the 48-byte header each extension
// field is
//
//  +-------------------------------+-------------------------------+
//  |         Field Type            |     Length (header included)  |
//  +-------------------------------+-------------------------------+
//  |                 Value, padded to a multiple of 4              |
//
// The authenticator's value: nonce length, ciphertext length, the nonce and the
// ciphertext (each padded to 4); the associated data is the packet up to the
// authenticator. The cipher is the TLS module's, one call away (IdTlsLibrary.h); no
// library is called here.

#include <cstdint>
#include <span>
#include <vector>

#include "sntp/tls/IdAesSiv.h"

inline constexpr std::size_t NtsUniqueIdentifierSize = 32;
inline constexpr std::size_t NtsNonceSize = 16;

// The request: `header` (48 bytes, NTPv4 client mode, its transmit time set), the
// unique identifier, the cookie, `placeholders` cookie placeholders of the cookie's
// size, and the authenticator sealing it all with `nonce` and an empty plaintext.
std::vector<std::uint8_t> NtsRequest(std::span<const std::uint8_t> header, std::span<const std::uint8_t> uniqueId,
                                     std::span<const std::uint8_t> cookie, std::size_t placeholders,
                                     std::span<const std::uint8_t> nonce, const TAesSivKey& clientToServer);

enum class TNtsReplyVerdict {
  Authentic,  // the reply to the request, opened with the server-to-client key
  Nak,        // an NTS NAK (Kiss-o'-Death NTSN) echoing the request's identifier
  Drop,       // anything else: forged, damaged, for another request, or malformed
};

struct TNtsReply {
  TNtsReplyVerdict Verdict = TNtsReplyVerdict::Drop;
  std::vector<std::vector<std::uint8_t>> Cookies;  // the new cookies an authentic reply carried
};

// Checks a datagram against the request's unique identifier. Only the header of an
// authentic reply may be used; a NAK is the one unauthenticated answer heeded.
TNtsReply CheckNtsReply(std::span<const std::uint8_t> datagram, std::span<const std::uint8_t> uniqueId,
                        const TAesSivKey& serverToClient);
