#pragma once

#include <string>
#include <string_view>

namespace tessor {

// A path as an error box or a report line can show it on one line: every control byte (below
// 0x20, and 0x7f) written as ls writes it, \r \n \t and the other letters by name, the rest as
// a backslash and three octal digits (ESC is \033), and a backslash doubled so that a name
// holding "\n" cannot pass for one holding a line break. Other bytes are kept as they are.
std::string VisiblePath(std::string_view path);

}  // namespace tessor
