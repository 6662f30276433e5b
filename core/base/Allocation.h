#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The one door through which entry buffers and zlib's working memory are obtained. Tests use
// FailAllocationRequest to make the k-th request fail, so that every out-of-memory path can be
// walked, and LiveAllocationCount to see that each path gave back everything it took.
namespace tessor {

// nullptr when the request cannot be met; never throws.
void* AllocateBytes(std::size_t size) noexcept;
// Resizes keeping the content (the block may move); nullptr, with the old block still valid,
// when the request cannot be met.
void* ResizeBytes(void* block, std::size_t size) noexcept;
void ReleaseBytes(void* block) noexcept;

struct ReleaseBytesDeleter {
  void operator()(void* block) const noexcept { ReleaseBytes(block); }
};
using ByteBlock = std::unique_ptr<std::uint8_t[], ReleaseBytesDeleter>;

// Requests made so far (allocations and resizes) and blocks not yet released.
std::uint64_t AllocationRequestCount() noexcept;
std::int64_t LiveAllocationCount() noexcept;

// Makes the k-th request from now fail (1 is the next one); 0 switches failing off.
void FailAllocationRequest(std::uint64_t k) noexcept;

}  // namespace tessor
