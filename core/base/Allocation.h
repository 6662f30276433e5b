#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

// The one door through which entry buffers and zlib's working memory are obtained. Tests use
// FailAllocationRequest to make the k-th request fail, so that every out-of-memory path can be
// walked, and LiveAllocationCount to see that each path gave back everything it took.
namespace tessor {

// nullptr when the request cannot be met; never throws.
void* AllocateBytes(std::size_t size) noexcept;
void ReleaseBytes(void* block) noexcept;

// Asks the system to back block with 2 MiB pages where it can. A buffer of megabytes that is
// filled at once then costs one page fault per 2 MiB instead of 512 (under a hypervisor each
// fault is dear) and far fewer TLB misses. Only advice: memory works as before where it is not
// taken. AllocateBytes gives it for every large block.
void AdviseLargePages(void* block, std::size_t size) noexcept;

// For standard containers that may hold megabytes at once. Plain malloc, never failures
// injected by FailAllocationRequest: std::bad_alloc is what such containers expect.
template <class T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) {
    void* block = std::malloc(count * sizeof(T));
    if (block == nullptr) {
      throw std::bad_alloc();
    }
    AdviseLargePages(block, count * sizeof(T));
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t) noexcept { std::free(block); }
  template <class U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }
};

struct ReleaseBytesDeleter {
  void operator()(void* block) const noexcept { ReleaseBytes(block); }
};
using ByteBlock = std::unique_ptr<std::uint8_t[], ReleaseBytesDeleter>;

// Blocks not yet released.
std::int64_t LiveAllocationCount() noexcept;

// Makes the k-th request from now fail (1 is the next one); 0 switches failing off.
void FailAllocationRequest(std::uint64_t k) noexcept;

}  // namespace tessor
