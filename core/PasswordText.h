#pragma once

#include <string>
#include <string_view>

namespace tessor {

// A password kept in a text file: its bytes without one trailing LF or CR LF, so that a file
// written by an editor and one written with printf give the same password.
std::string PasswordFromFileBytes(std::string_view bytes);

}  // namespace tessor
