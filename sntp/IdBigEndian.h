#pragma once
// Reading and writing the big-endian 16-bit words of Network Time Security's records
// and extension fields.

#include <cstdint>
#include <vector>

inline std::uint16_t GetBE16(const std::uint8_t* data) { return static_cast<std::uint16_t>(data[0] << 8 | data[1]); }

inline void PutBE16(std::vector<std::uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}
