#pragma once
// What Network Time Security needs of a TLS and crypto library, behind one interface:
// the key exchange's TLS part, AES-SIV and random bytes. The library is a module of
// its own, loaded at the first use (one loader per platform), so a program that never
// syncs with an NTS server never loads it.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sntp/IdAesSiv.h"
#include "sntp/IdNtsKeyExchange.h"

class TTlsLibrary {
public:
  virtual ~TTlsLibrary() = default;
  // The key exchange on the calling thread, within the time limit; raises EIdNtsError
  // with the reason in words, or the connection's socket error.
  virtual TNtsSession KeyExchange(const TNtsServer& server, std::chrono::milliseconds timeLimit) const = 0;
  virtual std::vector<std::uint8_t> AesSivSeal(const TAesSivKey& key, const TAesSivHeaders& headers,
                                               std::span<const std::uint8_t> plaintext) const = 0;
  virtual std::optional<std::vector<std::uint8_t>> AesSivOpen(const TAesSivKey& key, const TAesSivHeaders& headers,
                                                              std::span<const std::uint8_t> sealed) const = 0;
  // Fills `out` from the cryptographic random source.
  virtual void RandomBytes(std::span<std::uint8_t> out) const = 0;
};

// The library, loaded at the first call. Raises EIdNtsError when it can't be loaded.
const TTlsLibrary& TlsLibrary();

// Loads the module, once per platform file; nothing, with `why` filled, when it can't.
const TTlsLibrary* LoadTlsLibrary(std::string& why);

// The OpenSSL implementation itself, in the module.
const TTlsLibrary& OpenSslLibrary();
