#pragma once

#include <string>

namespace tessor::testing {

// zlib's own one-call deflate of bytes at level 9 (32 KiB window, memory level 8, default
// strategy): what every zlib record of a package must be, written apart from the product code.
std::string ZlibLevel9(const std::string& bytes);

}  // namespace tessor::testing
