#include "cli/TerminalText.h"

namespace tessor::cli {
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

std::string EscapeForTerminal(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (const char c : bytes) {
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
      shown += static_cast<char>('0' + (byte >> 6));
      shown += static_cast<char>('0' + ((byte >> 3) & 7));
      shown += static_cast<char>('0' + (byte & 7));
    }
  }
  return shown;
}

std::string TextForOutput(std::string_view bytes, bool outIsTerminal) {
  return outIsTerminal ? EscapeForTerminal(bytes) : std::string(bytes);
}

}  // namespace tessor::cli
