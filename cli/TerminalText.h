#pragma once

#include <string>
#include <string_view>

namespace tessor::cli {

// The bytes with every control byte (below 0x20, and 0x7f) written as ls writes it on a
// terminal: \a \b \t \n \v \f \r by letter, the others as a backslash and three octal digits
// (ESC is \033), and the backslash itself doubled so the escapes cannot be mistaken. A path
// holding ESC or CR would otherwise recolour, move or overwrite what the terminal shows. Bytes
// that are not part of valid UTF-8, and the C1 controls (U+0080 to U+009F, CSI among them), are
// written in octal too: a terminal that is not in UTF-8 mode takes a lone 0x9b for CSI.
std::string EscapeForTerminal(std::string_view bytes);

// What a command prints on standard output: escaped for a terminal, the exact bytes for a pipe
// or a file, since scripts read the paths back.
std::string TextForOutput(std::string_view bytes, bool outIsTerminal);

}  // namespace tessor::cli
