/*
 * Gives libdeflate a matched pair of functions, so that every block it gets from AllocateBytes
 * goes back through ReleaseBytes.
 */
#include "core/format/CompressionMemory.h"

#include <libdeflate.h>

#include <cstddef>

#include "core/base/Allocation.h"

namespace tessor {
namespace {

void* AllocateForLibdeflate(std::size_t size) {
  return AllocateBytes(size);
}

void ReleaseForLibdeflate(void* block) {
  ReleaseBytes(block);
}

}  // namespace

void RouteCompressionMemory() noexcept {
  libdeflate_set_memory_allocator(AllocateForLibdeflate, ReleaseForLibdeflate);
}

}  // namespace tessor
