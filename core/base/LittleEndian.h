/*
 * Converts 32-bit integers to and from four bytes by shifting, so the result does not depend on
 * the machine's own byte order.
 */
#pragma once

#include <array>
#include <cstdint>

namespace tessor {

// The package's integers: signed 32-bit, two's complement, least significant byte first.
inline std::array<std::uint8_t, 4> Int32Bytes(std::int32_t value) noexcept {
  // For example, -2 becomes 0xfffffffe and is stored as fe ff ff ff.
  const auto bits = static_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

// bytes must point to at least four readable bytes.
inline std::int32_t Int32At(const std::uint8_t* bytes) noexcept {
  const std::uint32_t bits =
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return static_cast<std::int32_t>(bits);
}

}  // namespace tessor
