#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessor {

// Lowercase hex of the bytes, two digits each, nothing between them.
std::string HexOf(std::string_view bytes);
// "0x" and the byte's two lowercase hex digits.
std::string HexByte(std::uint8_t value);

}  // namespace tessor
