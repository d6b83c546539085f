#pragma once
// The text of server names and addresses, read and written without asking the resolver.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sntp/IdAddress.h"

// The address a name stands for without asking the resolver: "LOCALHOST" in any
// letter case is 127.0.0.1, and exactly four decimal numbers 0-255 joined by dots are
// that address. Any other text needs the resolver. Host byte order.
std::optional<std::uint32_t> LiteralIPv4(std::string_view host);

// An IPv6 address as text writes it ("2001:db8::1", "::ffff:192.0.2.1"), without
// brackets or a zone, its bytes in network order; nothing for any other text.
std::optional<std::array<std::uint8_t, 16>> LiteralIPv6(std::string_view text);

// A server's place as a URL writes it after "SCHEME://": a name, an IPv4 address or an
// IPv6 address in brackets, then ":PORT" where it isn't `defaultPort`. Nothing for a
// text that isn't one.
struct THostAndPort {
  std::string Host;  // as written, brackets and all
  std::uint16_t Port = 0;
  bool operator==(const THostAndPort&) const = default;
};
std::optional<THostAndPort> ParseAuthority(std::string_view authority, std::uint16_t defaultPort);

// Whether `text` begins with `start`, in any letter case; `start` in lower case.
bool StartsWithInAnyCase(std::string_view text, std::string_view start);

// An address in brackets, as URLs write IPv6 addresses, without them; any other text
// as it is.
std::string Unbracketed(const std::string& host);

// A name as the resolver must take it whole, with no search domain of this machine's
// added: with a final dot. An address, or a name that has its dot, as it is.
std::string AbsoluteName(const std::string& host);

// "192.0.2.1", or an IPv6 address in its shortest form ("2001:db8::1", with "%N" for
// the interface of a link-local one).
std::string AddressText(const TIdAddress& address);
