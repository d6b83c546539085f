#include "sntp/IdHost.h"

#include "sntp/IdException.h"
#include "sntp/IdStack.h"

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

std::uint32_t ResolveIPv4(const std::string& host) {
  if (const auto literal = LiteralIPv4(host)) return *literal;
  std::uint32_t address = 0;
  if (const int error = IdResolveIPv4(host, address)) RaiseSocketError(error);
  return address;
}
