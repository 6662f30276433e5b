/*
 * Routes zlib's allocations through AllocateBytes and ReleaseBytes.
 */
#include "core/format/ZlibAllocation.h"

#include <zlib.h>

#include <cstddef>

#include "core/base/Allocation.h"

namespace tessor {
namespace {

voidpf ZlibAllocate(voidpf, uInt items, uInt size) {
  // Widened before multiplying, so a 64-bit size_t holds the full product.
  const std::size_t bytes = static_cast<std::size_t>(items) * size;  // both are 32-bit
  void* block = AllocateBytes(bytes);
  return block != nullptr ? block : Z_NULL;
}

void ZlibRelease(voidpf, voidpf block) {
  ReleaseBytes(block);
}

}  // namespace

// Call it before deflateInit2, which already allocates through these pointers.
void UseZlibAllocation(z_stream_s& stream) noexcept {
  stream.zalloc = ZlibAllocate;
  stream.zfree = ZlibRelease;
  stream.opaque = Z_NULL;
}

}  // namespace tessor
