#include "sntp/IdHostText.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint32_t Loopback = 0x7F000001;

bool IsLocalhost(std::string_view host) {
  constexpr std::string_view name = "localhost";
  if (host.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = host[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != name[i]) return false;
  }
  return true;
}

// One decimal number 0-255 of a dotted quad; leading zeros are still decimal.
std::optional<std::uint32_t> Octet(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 255) return std::nullopt;
  }
  return value;
}

}  // namespace

std::string Unbracketed(const std::string& host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

TIdAddress TIdAddress::IPv4(std::uint32_t address) {
  TIdAddress result;
  for (std::size_t i = 0; i < 4; ++i) result.Bytes[i] = static_cast<std::uint8_t>(address >> (24 - 8 * i));
  return result;
}

std::optional<std::uint32_t> LiteralIPv4(std::string_view host) {
  if (IsLocalhost(host)) return Loopback;
  std::uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = host.find('.');
    const bool last = part == 3;
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    const auto octet = Octet(host.substr(0, dot));
    if (!octet) return std::nullopt;
    address = address << 8 | *octet;
    host.remove_prefix(last ? host.size() : dot + 1);
  }
  return address;
}

std::string AbsoluteName(const std::string& host) {
  if (host.empty() || host.back() == '.' || LiteralIPv4(host) || host.find(':') != std::string::npos) return host;
  return host + ".";
}

std::string AddressText(const TIdAddress& address) {
  const auto& bytes = address.Bytes;
  if (address.Version == TIdIPVersion::IPv4)
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
  int groups[8];
  for (std::size_t i = 0; i < 8; ++i) groups[i] = bytes[2 * i] << 8 | bytes[2 * i + 1];
  // The longest run of two or more zero groups, the first of equals, becomes "::".
  int runStart = -1;
  int runLength = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > runLength) {
      runStart = i;
      runLength = j - i;
    }
    i = std::max(j, i + 1);
  }
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (i == runStart) {
      text += "::";
      i += runLength - 1;
      continue;
    }
    if (!text.empty() && text.back() != ':') text += ':';
    char group[5];
    std::snprintf(group, sizeof group, "%x", groups[i]);
    text += group;
  }
  if (address.ScopeId != 0) text += "%" + std::to_string(address.ScopeId);
  return text;
}
