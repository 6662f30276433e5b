/*
 * Writes bytes as hex text, high digit first, through one shared helper.
 */
#include "core/base/Hex.h"

namespace tessor {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, std::uint8_t value) {
  // For 0xab, value >> 4 is 10, giving 'a', and value & 15 is 11, giving 'b'.
  out += kDigits[value >> 4];
  out += kDigits[value & 15];
}

}  // namespace

std::string HexOf(std::string_view bytes) {
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const char byte : bytes) {
    AppendHex(hex, static_cast<std::uint8_t>(byte));
  }
  return hex;
}

std::string HexByte(std::uint8_t value) {
  std::string hex = "0x";
  AppendHex(hex, value);
  return hex;
}

}  // namespace tessor
