// Any text as a server name, through the classification that decides whether the
// resolver is asked. A name taken as an address must be that address written out.
// The first 16 bytes, taken as an IPv6 address, must be written in a form the C
// library reads back as the same address.

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "sntp/IdHost.h"

namespace {

void CheckIPv4Literal(std::string_view host) {
  const auto address = LiteralIPv4(host);
  if (!address) return;
  if (LiteralIPv4(AddressText(TIdAddress::IPv4(*address))) != address) std::abort();
  if (host.size() != 9 && host.find('.') == std::string_view::npos) std::abort();  // only "localhost" has no dot
}

void CheckIPv6Text(const std::uint8_t* data) {
  TIdAddress address;
  address.Version = TIdIPVersion::IPv6;
  std::copy_n(data, 16, address.Bytes.begin());
  const std::string text = AddressText(address);
  std::uint8_t parsed[16];
  if (text.size() > 39 || inet_pton(AF_INET6, text.c_str(), parsed) != 1) std::abort();
  if (std::memcmp(parsed, data, 16) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckIPv4Literal(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size >= 16) CheckIPv6Text(data);
  return 0;
}
