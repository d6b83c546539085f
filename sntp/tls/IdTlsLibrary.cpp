/*
 * Loads the TLS module on first use and passes the AES-SIV calls through to it. Both wrappers go
 * through TlsLibrary, so sealing and opening raise EIdNtsError too when there is no module.
 */
#include "sntp/tls/IdTlsLibrary.h"

#include <mutex>
#include <string>

#include "sntp/IdException.h"
#include "sntp/os/IdTlsModuleLoader.h"

const TTlsLibrary& TlsLibrary() {
  static std::once_flag once;
  static const TTlsLibrary* library = nullptr;
  static std::string why;
  // Threads that arrive during the load wait for it, then read both statics without a lock. A load
  // that ends without a library isn't tried again: later calls throw with the same reason.
  std::call_once(once, [] {
    using TEntry = const TTlsLibrary* (*)();
    if (const auto entry = reinterpret_cast<TEntry>(LoadTlsModule(TlsModuleEntry, why))) library = entry();
  });
  if (library == nullptr) throw EIdNtsError("NTS: the TLS library could not be loaded (" + why + ")");
  return *library;
}

std::vector<std::uint8_t> AesSivSeal(const TAesSivKey& key, const TAesSivHeaders& headers,
                                     std::span<const std::uint8_t> plaintext) {
  return TlsLibrary().AesSivSeal(key, headers, plaintext);
}

std::optional<std::vector<std::uint8_t>> AesSivOpen(const TAesSivKey& key, const TAesSivHeaders& headers,
                                                    std::span<const std::uint8_t> sealed) {
  return TlsLibrary().AesSivOpen(key, headers, sealed);
}
