#include "cli/TerminalText.h"

#include "project/VisiblePath.h"

namespace tessor::cli {

std::string EscapeForTerminal(std::string_view bytes) {
  // The same escapes that keep a path on one line in an error box.
  return VisiblePath(bytes);
}

std::string TextForOutput(std::string_view bytes, bool outIsTerminal) {
  return outIsTerminal ? EscapeForTerminal(bytes) : std::string(bytes);
}

}  // namespace tessor::cli
