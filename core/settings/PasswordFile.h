#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessor {

// No password source is read past this: a file or stream that holds more is refused, so that
// /dev/zero or a runaway pipe cannot fill the memory.
inline constexpr std::size_t kMaxPasswordSourceBytes = 4096;

// A password kept in a text file: its bytes without one trailing LF or CR LF, so that a file
// written by an editor and one written with printf give the same password.
std::string PasswordFromFileBytes(std::string_view bytes);

// The password kept in the regular file at path, as PasswordFromFileBytes gives it. Throws
// EFOpenError (missing, unreadable, a folder, not a regular file) or EReadError (a read error, or
// more than kMaxPasswordSourceBytes bytes), each naming the full path.
std::string ReadPasswordFile(const std::string& path);

}  // namespace tessor
