#pragma once
// Turning a server name into the IPv4 address a request goes to.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The address a name stands for without asking the resolver: "LOCALHOST" in any
// letter case is 127.0.0.1, and exactly four decimal numbers 0-255 joined by dots are
// that address. Any other text needs the resolver. Host byte order.
std::optional<std::uint32_t> LiteralIPv4(std::string_view host);

// LiteralIPv4, or else the resolver's first IPv4 address. Raises EIdSocketError.
std::uint32_t ResolveIPv4(const std::string& host);
