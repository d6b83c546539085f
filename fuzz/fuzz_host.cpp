// Any text as a server name, through the classification that decides whether the
// resolver is asked. A name taken as an address must be that address written out.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sntp/IdHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view host(reinterpret_cast<const char*>(data), size);
  const auto address = LiteralIPv4(host);
  if (!address) return 0;
  std::string written;
  for (int shift = 24; shift >= 0; shift -= 8)
    written += std::to_string(*address >> shift & 0xFF) + (shift != 0 ? "." : "");
  if (LiteralIPv4(written) != address) std::abort();
  if (host.size() != 9 && host.find('.') == std::string_view::npos) std::abort();  // only "localhost" has no dot
  return 0;
}
