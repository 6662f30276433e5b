#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessor {

// What every small text file the programs read for a setting or a password shares: whether it
// is there at all, reading it whole without running on past a limit, and its line end.

// True when nothing is at path, or a folder on the way to it is missing or a file: a setting
// nobody made, which is no error. Anything else (no right to look, say) is left for the read to
// report.
bool NoSettingFileAt(const std::string& path);

// The bytes of the regular file at path, read up to one byte past maxBytes, so that a result
// longer than maxBytes tells a file that holds more from one at the limit, and /dev/zero or a
// runaway pipe cannot fill the memory. Throws EFOpenError (missing, unreadable, a folder, not a
// regular file) or EReadError (a read error), each naming the full path.
std::string ReadSmallFile(const std::string& path, std::size_t maxBytes);

// text without one trailing LF or CR LF, so that a file written by an editor and one written with
// printf say the same.
std::string_view WithoutLineEnd(std::string_view text);

}  // namespace tessor
