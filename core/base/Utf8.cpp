/*
 * Checks UTF-8 by lead byte and by the range allowed for the second byte, and builds validation
 * and cutting on that one check.
 */
#include "core/base/Utf8.h"

#include <algorithm>
#include <cstdint>

namespace tessor {

// i must be less than bytes.size(), as the lead byte is read unchecked.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
  const std::uint8_t lead = at(i);
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    // The second byte's range shuts out bad code points early: after 0xe0 anything below 0xa0
    // would be overlong, and after 0xed anything above 0x9f a surrogate. So ed a0 80, which would
    // be U+D800, gives 0.
    low = lead == 0xe0 ? 0xa0 : 0x80;
    high = lead == 0xed ? 0x9f : 0xbf;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    low = lead == 0xf0 ? 0x90 : 0x80;
    high = lead == 0xf4 ? 0x8f : 0xbf;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its later bytes are read.
  if (bytes.size() - i < length) {
    return 0;
  }
  if (at(i + 1) < low || at(i + 1) > high) {
    return 0;
  }
  for (std::size_t k = 2; k < length; ++k) {
    if (at(i + k) < 0x80 || at(i + k) > 0xbf) {
      return 0;
    }
  }
  return length;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string FirstCharacters(std::string_view text, std::size_t maxCharacters) {
  std::size_t end = 0;
  for (std::size_t count = 0; count < maxCharacters && end < text.size(); ++count) {
    const bool ascii = static_cast<std::uint8_t>(text[end]) < 0x80;
    // A stray byte has length 0; counting it as 1 keeps the loop moving.
    end += ascii ? 1 : std::max<std::size_t>(1, Utf8SequenceLength(text, end));
  }
  return std::string(text.substr(0, end));
}

}  // namespace tessor
