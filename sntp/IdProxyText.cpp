#include "sntp/IdProxyText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "sntp/IdException.h"

namespace {

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return lowered;
}

// The items of a list separated by any of `separators`, blanks trimmed, empty ones left out.
std::vector<std::string_view> Items(std::string_view list, std::string_view separators) {
  std::vector<std::string_view> items;
  while (!list.empty()) {
    const std::size_t end = list.find_first_of(separators);
    std::string_view item = list.substr(0, end);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front()))) item.remove_prefix(1);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back()))) item.remove_suffix(1);
    if (!item.empty()) items.push_back(item);
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return items;
}

// Whether `pattern`, with '*' for any run of characters, matches all of `text`.
bool Matches(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*')
    return Matches(pattern.substr(1), text) || (!text.empty() && Matches(pattern, text.substr(1)));
  return !text.empty() && pattern.front() == text.front() && Matches(pattern.substr(1), text.substr(1));
}

// An address's bytes as text writes it, IPv4 or IPv6; nothing for a name.
std::optional<std::vector<std::uint8_t>> AddressBytes(const std::string& text) {
  if (const std::optional<std::array<std::uint8_t, 16>> v6 = LiteralIPv6(text))
    return std::vector<std::uint8_t>(v6->begin(), v6->end());
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
  const std::optional<std::uint32_t> v4 = LiteralIPv4(text);
  if (!v4) return std::nullopt;
  return std::vector<std::uint8_t>{static_cast<std::uint8_t>(*v4 >> 24), static_cast<std::uint8_t>(*v4 >> 16),
                                   static_cast<std::uint8_t>(*v4 >> 8), static_cast<std::uint8_t>(*v4)};
}

// Whether a no_proxy entry "ADDRESS/BITS" ("127.0.0.0/8", "::1/128") holds `host`, an
// address of the same version; a name is in no such range, as curl takes it.
bool InRange(std::string_view entry, const std::string& host) {
  const std::size_t slash = entry.find('/');
  const std::optional<std::vector<std::uint8_t>> network =
      AddressBytes(Unbracketed(std::string(entry.substr(0, slash))));
  const std::optional<std::vector<std::uint8_t>> address = AddressBytes(host);
  const std::string_view bits = entry.substr(slash + 1);
  if (!network || !address || network->size() != address->size() || bits.empty() || bits.size() > 3 ||
      !std::all_of(bits.begin(), bits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const std::size_t prefix = std::stoul(std::string(bits));
  if (prefix > 8 * network->size()) return false;
  for (std::size_t bit = 0; bit < prefix; ++bit) {
    const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (bit % 8));
    if (((*network)[bit / 8] & mask) != ((*address)[bit / 8] & mask)) return false;
  }
  return true;
}

// A no_proxy entry: "*", a name (itself and every name under it), ".name" or
// "*.name" (the same), an address, a range of addresses ("10.0.0.0/8"); with ":PORT",
// that port alone.
bool Exempts(std::string_view entry, const THostAndPort& server, const std::string& host) {
  std::string name = Lowered(entry);
  if (name == "*") return true;
  if (name.find('/') != std::string::npos) return InRange(name, host);
  if (const std::optional<THostAndPort> place = ParseAuthority(name, 0); place && place->Port != 0) {
    if (place->Port != server.Port) return false;
    name = place->Host;
  }
  if (name.rfind("*.", 0) == 0) name.erase(0, 1);
  if (name.front() == '.') name.erase(0, 1);
  name = Unbracketed(name);
  return host == name ||
         (host.size() > name.size() && host.ends_with(name) && host[host.size() - name.size() - 1] == '.');
}

// "host:port" with `defaultPort` where no port is written.
std::optional<THostAndPort> Proxy(std::string_view text, std::uint16_t defaultPort) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  // A name and password before the host ("user:secret@proxy") are not sent: the proxy
  // that asks for them is told so in the box.
  if (const std::size_t at = text.rfind('@'); at != std::string_view::npos) text.remove_prefix(at + 1);
  return ParseAuthority(text, defaultPort);
}

}  // namespace

std::optional<THostAndPort> ProxyOfEnvironment(std::string_view httpsProxy, std::string_view noProxy,
                                               const THostAndPort& server) {
  if (httpsProxy.empty()) return std::nullopt;
  const std::string host = Lowered(Unbracketed(server.Host));
  for (const std::string_view entry : Items(noProxy, ", "))
    if (Exempts(entry, server, host)) return std::nullopt;
  std::string_view text = httpsProxy;
  if (const std::size_t scheme = text.find("://"); scheme != std::string_view::npos) {
    if (Lowered(text.substr(0, scheme)) != "http")
      throw EIdWebTimeError("the proxy of https_proxy, '" + std::string(httpsProxy) +
                            "', is not an http:// proxy, the only kind this program speaks to");
    text.remove_prefix(scheme + 3);
  }
  const std::optional<THostAndPort> proxy = Proxy(text, 1080);
  if (!proxy) throw EIdWebTimeError("https_proxy, '" + std::string(httpsProxy) + "', names no proxy");
  return proxy;
}

std::optional<THostAndPort> ProxyOfWindowsList(std::string_view proxies, std::string_view bypass,
                                               const THostAndPort& server) {
  const std::string host = Lowered(Unbracketed(server.Host));
  for (const std::string_view entry : Items(bypass, "; ")) {
    const std::string pattern = Lowered(entry);
    if (pattern == "<local>" ? host.find('.') == std::string::npos : Matches(pattern, host)) return std::nullopt;
  }
  std::optional<std::string_view> chosen;
  for (const std::string_view entry : Items(proxies, "; ")) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (!chosen) chosen = entry;
    } else if (Lowered(entry.substr(0, equals)) == "https") {
      chosen = entry.substr(equals + 1);
      break;
    }
  }
  if (!chosen) return std::nullopt;
  std::string_view text = *chosen;
  if (const std::size_t scheme = text.find("://"); scheme != std::string_view::npos) text.remove_prefix(scheme + 3);
  return Proxy(text, 80);
}
