#pragma once

#include <cstddef>
#include <string>

namespace tessor::testing {

// zlib's own one-call deflate of bytes at level 9 (32 KiB window, memory level 8, default
// strategy): what every zlib record of a package must be, written apart from the product code.
std::string ZlibLevel9(const std::string& bytes);

// The opt-in compressors' stream of a source too large to hold whole, written apart from the
// product code: zlib's header at level, then each piece of pieceBytes raw-deflated by a fresh
// zlib stream primed with the 32 KiB before it, sync-flushed (the last one finished), then the
// Adler-32 of all the bytes at once.
std::string ZlibPieced(const std::string& bytes, int level, std::size_t pieceBytes);

// zlib's own inflate of one whole zlib stream that holds size bytes: its header, deflate data and
// Adler-32 checked by zlib. Throws std::runtime_error when zlib refuses the stream, it ends
// early, or bytes follow it.
std::string ZlibInflated(const std::string& stream, std::size_t size);

}  // namespace tessor::testing
