/*
 * Escapes a path byte by byte, choosing for each a doubled backslash, the byte itself, a letter
 * escape or three octal digits.
 */
#include "project/VisiblePath.h"

namespace tessor {
namespace {

char LetterEscape(unsigned char byte) {
  switch (byte) {
    case '\a':
      return 'a';
    case '\b':
      return 'b';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\v':
      return 'v';
    case '\f':
      return 'f';
    case '\r':
      return 'r';
    default:
      return 0;
  }
}

}  // namespace

std::string VisiblePath(std::string_view path) {
  std::string shown;
  shown.reserve(path.size());
  for (const char c : path) {
    // Where char is signed, UTF-8 bytes from 0x80 up would otherwise be negative, fall below 0x20
    // and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte >= 0x20 && byte != 0x7f) {
      shown += c;
    } else if (const char letter = LetterEscape(byte)) {
      shown += '\\';
      shown += letter;
    } else {
      shown += '\\';
      // Two, three and three bits from the top: 0x7f gives 1, 7, 7, so \177.
      shown += static_cast<char>('0' + (byte >> 6));
      shown += static_cast<char>('0' + ((byte >> 3) & 7));
      shown += static_cast<char>('0' + (byte & 7));
    }
  }
  return shown;
}

}  // namespace tessor
