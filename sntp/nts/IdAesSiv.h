#pragma once
// AEAD_AES_SIV_CMAC_256 (AES-SIV of RFC 5297 with a 256-bit key), the cipher that
// seals Network Time Security's packets: deterministic, so a sealed message is its
// 16-byte synthetic IV (the tag) followed by a ciphertext as long as the plaintext.
// The headers are the associated-data items, in order, the nonce (where there is
// one) last. An empty plaintext is sealed like any other.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr std::size_t AesSivKeySize = 32;
inline constexpr std::size_t AesSivTagSize = 16;

using TAesSivKey = std::array<std::uint8_t, AesSivKeySize>;
using TAesSivHeaders = std::vector<std::span<const std::uint8_t>>;

// The tag and the ciphertext.
std::vector<std::uint8_t> AesSivSeal(const TAesSivKey& key, const TAesSivHeaders& headers,
                                     std::span<const std::uint8_t> plaintext);

// The plaintext of a sealed message, or nothing when it is shorter than a tag or was
// not sealed with this key and these headers.
std::optional<std::vector<std::uint8_t>> AesSivOpen(const TAesSivKey& key, const TAesSivHeaders& headers,
                                                    std::span<const std::uint8_t> sealed);
