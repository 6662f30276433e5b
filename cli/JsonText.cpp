/*
 * Builds a JSON string literal in one pass over the bytes, copying valid UTF-8 sequences whole and
 * escaping the rest where needed.
 */
#include "cli/JsonText.h"

#include <cstdint>

#include "core/base/Utf8.h"

namespace tessor::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendEscape(std::string& out, unsigned value) {
  out += "\\u00";
  out += kHex[(value >> 4) & 15];
  out += kHex[value & 15];
}

}  // namespace

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte >= 0x80) {
      const std::size_t length = Utf8SequenceLength(bytes, i);
      // Only the one bad byte is consumed, since a valid sequence may start right after it.
      if (length == 0) {
        AppendEscape(out, byte);
        ++i;
      } else {
        out.append(bytes.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          AppendEscape(out, byte);
        } else {
          out += static_cast<char>(byte);
        }
    }
    ++i;
  }
  return out + "\"";
}

}  // namespace tessor::cli
