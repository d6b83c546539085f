#include "sntp/IdHostText.h"

#include <algorithm>
#include <cctype>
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

std::optional<std::array<std::uint8_t, 16>> LiteralIPv6(std::string_view text) {
  // The groups before "::" and after it; without one, all eight are before.
  std::array<std::uint16_t, 8> before{};
  std::array<std::uint16_t, 8> after{};
  std::size_t counts[2] = {0, 0};
  int side = 0;
  if (text.substr(0, 2) == "::") {
    side = 1;
    text.remove_prefix(2);
  } else if (text.empty() || text.front() == ':') {
    return std::nullopt;
  }
  while (!text.empty()) {
    const std::size_t end = text.find(':');
    const std::string_view group = text.substr(0, end);
    std::array<std::uint16_t, 8>& groups = side == 0 ? before : after;
    if (end == std::string_view::npos && group.find('.') != std::string_view::npos) {
      // The last 32 bits written as an IPv4 address; a name such as localhost is none.
      const std::optional<std::uint32_t> v4 = LiteralIPv4(group);
      if (!v4 || !std::isdigit(static_cast<unsigned char>(group.front())) || counts[side] > 6) return std::nullopt;
      groups[counts[side]++] = static_cast<std::uint16_t>(*v4 >> 16);
      groups[counts[side]++] = static_cast<std::uint16_t>(*v4 & 0xFFFF);
      break;
    }
    if (group.empty() || group.size() > 4 || counts[side] == 8 ||
        !std::all_of(group.begin(), group.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
      return std::nullopt;
    groups[counts[side]++] = static_cast<std::uint16_t>(std::stoul(std::string(group), nullptr, 16));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
    if (!text.empty() && text.front() == ':') {
      if (side == 1) return std::nullopt;  // a second "::"
      side = 1;
      text.remove_prefix(1);
    } else if (text.empty()) {
      return std::nullopt;  // a single ':' at the end
    }
  }
  const std::size_t total = counts[0] + counts[1];
  if (side == 0 ? total != 8 : total > 7) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  const auto put = [&](std::size_t at, std::uint16_t group) {
    bytes[2 * at] = static_cast<std::uint8_t>(group >> 8);
    bytes[2 * at + 1] = static_cast<std::uint8_t>(group & 0xFF);
  };
  for (std::size_t i = 0; i < counts[0]; ++i) put(i, before[i]);
  for (std::size_t i = 0; i < counts[1]; ++i) put(8 - counts[1] + i, after[i]);
  return bytes;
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

bool StartsWithInAnyCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

std::optional<THostAndPort> ParseAuthority(std::string_view authority, std::uint16_t defaultPort) {
  if (authority.empty()) return std::nullopt;
  THostAndPort place{"", defaultPort};
  std::string_view host = authority;
  std::string_view port;
  if (authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || close < 3) return std::nullopt;
    host = authority.substr(0, close + 1);
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || rest.size() == 1)) return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
    const std::string_view inside = host.substr(1, host.size() - 2);
    if (!std::all_of(inside.begin(), inside.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; }))
      return std::nullopt;
  } else {
    const std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
    const auto nameCharacter = [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    };
    if (host.empty() || !std::all_of(host.begin(), host.end(), nameCharacter)) return std::nullopt;
  }
  if (!port.empty()) {
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    const int number = std::stoi(std::string(port));
    if (number < 1 || number > 65535) return std::nullopt;
    place.Port = static_cast<std::uint16_t>(number);
  }
  place.Host = std::string(host);
  return place;
}
