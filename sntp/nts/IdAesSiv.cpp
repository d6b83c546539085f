#include "sntp/nts/IdAesSiv.h"

#include "sntp/nts/IdTlsLibrary.h"

std::vector<std::uint8_t> AesSivSeal(const TAesSivKey& key, const TAesSivHeaders& headers,
                                     std::span<const std::uint8_t> plaintext) {
  return TlsLibrary().AesSivSeal(key, headers, plaintext);
}

std::optional<std::vector<std::uint8_t>> AesSivOpen(const TAesSivKey& key, const TAesSivHeaders& headers,
                                                    std::span<const std::uint8_t> sealed) {
  return TlsLibrary().AesSivOpen(key, headers, sealed);
}
