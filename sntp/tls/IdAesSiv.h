#pragma once
// AEAD_AES_SIV_CMAC_256 (AES-SIV of RFC 5297 with a 256-bit key), the cipher that
// seals Network Time Security's packets: deterministic, so a sealed message is its
// 16-byte synthetic IV (the tag) followed by a ciphertext as long as the plaintext.
// The headers are the associated-data items, in order, the nonce (where there is
// one) last. An empty plaintext is sealed like any other. The cipher itself is the TLS
// module's (AesSivSeal and AesSivOpen in IdTlsLibrary.h); here are its types.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::size_t AesSivKeySize = 32;
inline constexpr std::size_t AesSivTagSize = 16;

using TAesSivKey = std::array<std::uint8_t, AesSivKeySize>;
using TAesSivHeaders = std::vector<std::span<const std::uint8_t>>;
