#pragma once
// What Network Time Security needs of a TLS and crypto library, behind one interface:
// the key exchange's TLS part, AES-SIV and random bytes. The library is a module of
// its own, loaded at the first use (one loader per platform), so a program that never
// syncs with an NTS server never loads it.

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sntp/nts/IdAesSiv.h"
#include "sntp/nts/IdNtsKeyExchange.h"

class TTlsLibrary {
public:
  virtual ~TTlsLibrary() = default;
  // The key exchange with `server` at `peer` (its address, looked up), on the calling
  // thread within the time limit; the session's NTP peer is that address. Raises
  // EIdNtsError with the reason in words, or the connection's socket error.
  virtual TNtsSession KeyExchange(const TNtsServer& server, const TIdPeer& peer,
                                  std::chrono::milliseconds timeLimit) const = 0;
  virtual std::vector<std::uint8_t> AesSivSeal(const TAesSivKey& key, const TAesSivHeaders& headers,
                                               std::span<const std::uint8_t> plaintext) const = 0;
  virtual std::optional<std::vector<std::uint8_t>> AesSivOpen(const TAesSivKey& key, const TAesSivHeaders& headers,
                                                              std::span<const std::uint8_t> sealed) const = 0;
  // Fills `out` from the cryptographic random source.
  virtual void RandomBytes(std::span<std::uint8_t> out) const = 0;
  // The trust store is read at the first key exchange and kept for the run: a change
  // of the system's trust reaches the program at its next start. This reads it again
  // at the next key exchange (the tests change the trust within one run).
  virtual void ReloadTrustStore() const = 0;
};

// The library, loaded at the first call. Raises EIdNtsError when it can't be loaded.
const TTlsLibrary& TlsLibrary();

// Loads the module, once per platform file; nothing, with `why` filled, when it can't.
const TTlsLibrary* LoadTlsLibrary(std::string& why);

// Where the module of the program at `program` may be, in the order tried: beside it
// (a build folder), then, on Linux, where installing puts it. Nothing unless `program`
// is a whole path: no module is ever taken from a search path or the working folder,
// since the program holds the right to set the clock.
std::vector<std::filesystem::path> TlsModulePaths(const std::filesystem::path& program);

// The OpenSSL implementation itself, in the module.
const TTlsLibrary& OpenSslLibrary();
