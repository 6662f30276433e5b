#include "cli/TerminalText.h"

#include <cstdint>

#include "core/base/Utf8.h"
#include "project/VisiblePath.h"

namespace tessor::cli {
namespace {

void AppendOctal(std::string& shown, std::uint8_t byte) {
  shown += '\\';
  shown += static_cast<char>('0' + (byte >> 6));
  shown += static_cast<char>('0' + ((byte >> 3) & 7));
  shown += static_cast<char>('0' + (byte & 7));
}

// U+0080 to U+009F: C1 controls, which a terminal may act on as it does on ESC (U+009B is CSI).
bool IsC1Control(std::string_view bytes, std::size_t i, std::size_t length) {
  return length == 2 && static_cast<std::uint8_t>(bytes[i]) == 0xc2 &&
         static_cast<std::uint8_t>(bytes[i + 1]) <= 0x9f;
}

}  // namespace

std::string EscapeForTerminal(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  std::size_t plain = 0;  // start of the bytes not yet handled
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length != 0 && !IsC1Control(bytes, i, length)) {
      i += length;
      continue;
    }
    // The same escapes that keep a path on one line in an error box, for what comes before.
    shown += VisiblePath(bytes.substr(plain, i - plain));
    const std::size_t end = i + (length == 0 ? 1 : length);
    for (; i < end; ++i) {
      AppendOctal(shown, static_cast<std::uint8_t>(bytes[i]));
    }
    plain = i;
  }
  shown += VisiblePath(bytes.substr(plain));
  return shown;
}

std::string TextForOutput(std::string_view bytes, bool outIsTerminal) {
  return outIsTerminal ? EscapeForTerminal(bytes) : std::string(bytes);
}

}  // namespace tessor::cli
