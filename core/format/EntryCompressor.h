#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/Allocation.h"
#include "core/format/MemoryStream.h"

namespace tessor {

struct CompressedBuffer {
  ByteBlock bytes;
  std::int32_t size = 0;
};

// One zlib stream (level 9, 32 KiB window, memory level 8, default strategy) of the whole
// input, in a buffer of exactly its length that the caller owns. Throws EOutOfMemory when the
// buffer or zlib's working memory cannot be had; nothing stays allocated then.
CompressedBuffer CompressBuffer(const std::uint8_t* input, std::int32_t size);

// The same with a chosen first capacity (a multiple of 256), so that tests can make the output
// buffer grow; CompressBuffer passes InitialCompressionCapacity.
CompressedBuffer CompressBufferWithCapacity(const std::uint8_t* input, std::int32_t size,
                                            std::size_t initialCapacity);

// n + n/10 + 12 rounded up to a multiple of 256: more than zlib's worst case at these
// settings, so the buffer is obtained once and never grows.
std::size_t InitialCompressionCapacity(std::int32_t size) noexcept;

// Replaces the stream's whole content (whatever its position) by CompressBuffer of it and sets
// the position to 0. If compression fails the content is kept; if the stream cannot take the
// output it is left empty and EStreamError is thrown.
void CompressInPlace(MemoryStream& stream);

}  // namespace tessor
