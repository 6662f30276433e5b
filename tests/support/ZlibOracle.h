#pragma once

#include <cstddef>
#include <string>

namespace tessor::testing {

// zlib's own one-call deflate of bytes at level 9 (32 KiB window, memory level 8, default
// strategy): what every zlib record of a package must be, written apart from the product code.
std::string ZlibLevel9(const std::string& bytes);

// zlib's own inflate of one whole zlib stream that holds size bytes: its header, deflate data and
// Adler-32 checked by zlib. Throws std::runtime_error when zlib refuses the stream, it ends
// early, or bytes follow it.
std::string ZlibInflated(const std::string& stream, std::size_t size);

}  // namespace tessor::testing
