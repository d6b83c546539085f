// Any bytes as the datagram that answers an NTS request, checked against the request's
// identifier with a fixed server-to-client key: the check returns without reading
// outside the datagram (the sanitizers watch), and each verdict keeps its promise. The
// seeds are a genuine reply sealed with that key and a NAK, so the fuzzer reaches the
// cipher and the sealed fields behind it.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "sntp/nts/IdNtsPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TAesSivKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0x80 + i);
  const std::vector<std::uint8_t> uniqueId(NtsUniqueIdentifierSize, 0xA5);
  const TNtsReply reply = CheckNtsReply(std::span(data, size), uniqueId, key);
  switch (reply.Verdict) {
    case TNtsReplyVerdict::Authentic:
      // Only what the key sealed is authentic, and its new cookies are non-empty.
      if (size < 48) std::abort();
      for (const auto& cookie : reply.Cookies)
        if (cookie.empty()) std::abort();
      break;
    case TNtsReplyVerdict::Nak:
      if (size < 48 || data[1] != 0 || !reply.Cookies.empty()) std::abort();
      break;
    case TNtsReplyVerdict::Drop:
      if (!reply.Cookies.empty()) std::abort();
      break;
  }
  return 0;
}
