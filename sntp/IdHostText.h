#pragma once
// The text of server names and addresses, read and written without asking the resolver.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sntp/os/IdStack.h"

// The address a name stands for without asking the resolver: "LOCALHOST" in any
// letter case is 127.0.0.1, and exactly four decimal numbers 0-255 joined by dots are
// that address. Any other text needs the resolver. Host byte order.
std::optional<std::uint32_t> LiteralIPv4(std::string_view host);

// An address in brackets, as URLs write IPv6 addresses, without them; any other text
// as it is.
std::string Unbracketed(const std::string& host);

// A name as the resolver must take it whole, with no search domain of this machine's
// added: with a final dot. An address, or a name that has its dot, as it is.
std::string AbsoluteName(const std::string& host);

// "192.0.2.1", or an IPv6 address in its shortest form ("2001:db8::1", with "%N" for
// the interface of a link-local one).
std::string AddressText(const TIdAddress& address);
