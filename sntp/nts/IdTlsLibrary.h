#pragma once
// What Network Time Security needs of a TLS and crypto library, and the boundary of the
// module that gives it (libquorvel-tls.so, quorvel-tls.dll, built from tls/): the key
// exchange's TLS part, AES-SIV and random bytes. The module is loaded at the first use,
// so a program that never syncs with an NTS server never loads OpenSSL.
//
// What crosses the boundary: TTlsLibrary's calls, with the types of IdNtsSession.h,
// IdAesSiv.h and the standard library; and, out of KeyExchange, the exceptions
// EIdNtsError and EIdSocketError. Of the core, the module links only what keeps no
// state (the sockets, the key exchange's records, the exceptions), built from the same
// sources by the same compiler, so both sides agree on every type that crosses; it
// exports its entry alone.

#include <chrono>
#include <optional>
#include <span>
#include <vector>

#include "sntp/nts/IdAesSiv.h"
#include "sntp/nts/IdNtsSession.h"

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

// The name of the function the module exports, which gives its TTlsLibrary.
inline constexpr char TlsModuleEntry[] = "QuorvelTlsLibrary";

// The library, loaded at the first call. Raises EIdNtsError when it can't be loaded.
const TTlsLibrary& TlsLibrary();

// AES-SIV sealing: the tag and the ciphertext.
std::vector<std::uint8_t> AesSivSeal(const TAesSivKey& key, const TAesSivHeaders& headers,
                                     std::span<const std::uint8_t> plaintext);

// The plaintext of a sealed message, or nothing when it is shorter than a tag or was
// not sealed with this key and these headers.
std::optional<std::vector<std::uint8_t>> AesSivOpen(const TAesSivKey& key, const TAesSivHeaders& headers,
                                                    std::span<const std::uint8_t> sealed);
