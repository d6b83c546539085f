#pragma once
// An IPv4 or IPv6 address and a port, as the program and the system's sockets hand them
// on. Plain data, below everything that makes or uses it.

#include <array>
#include <cstddef>
#include <cstdint>

enum class TIdIPVersion { IPv4, IPv6 };

// An IPv4 or IPv6 address, its bytes in network order (IPv4 in the first four).
struct TIdAddress {
  TIdIPVersion Version = TIdIPVersion::IPv4;
  std::array<std::uint8_t, 16> Bytes{};
  std::uint32_t ScopeId = 0;  // the interface of an IPv6 link-local address

  // From an IPv4 address in host byte order.
  static TIdAddress IPv4(std::uint32_t address) {
    TIdAddress result;
    for (std::size_t i = 0; i < 4; ++i) result.Bytes[i] = static_cast<std::uint8_t>(address >> (24 - 8 * i));
    return result;
  }
  bool operator==(const TIdAddress&) const = default;
};

// An address and UDP port (host byte order).
struct TIdPeer {
  TIdAddress Address;
  std::uint16_t Port = 0;
  bool operator==(const TIdPeer&) const = default;
};
