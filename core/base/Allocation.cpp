#include "core/base/Allocation.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>

namespace tessor {
namespace {

std::atomic<std::uint64_t> g_requests{0};
std::atomic<std::int64_t> g_live{0};
std::atomic<std::uint64_t> g_failingRequest{0};

// Counts the request and tells whether the injected failure falls on it.
bool NextRequestFails() noexcept {
  const std::uint64_t number = ++g_requests;
  const std::uint64_t failing = g_failingRequest.load();
  if (failing != 0 && number == failing) {
    g_failingRequest = 0;
    return true;
  }
  return false;
}

}  // namespace

void* AllocateBytes(std::size_t size) noexcept {
  if (NextRequestFails()) {
    return nullptr;
  }
  // malloc(0) may answer nullptr, which would read as a failure.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) {
    ++g_live;
    AdviseLargePages(block, size);
  }
  return block;
}

void AdviseLargePages(void* block, std::size_t size) noexcept {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  if (size < kLargePage) {
    return;
  }
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (begin + size) & ~(kLargePage - 1);
  if (end > first) {
    // Only advice: where it is refused, the memory works as before.
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  }
#else
  (void)block;
  (void)size;
#endif
}

void ReleaseBytes(void* block) noexcept {
  if (block != nullptr) {
    --g_live;
    std::free(block);
  }
}

std::int64_t LiveAllocationCount() noexcept {
  return g_live.load();
}

void FailAllocationRequest(std::uint64_t k) noexcept {
  g_failingRequest = k == 0 ? 0 : g_requests.load() + k;
}

}  // namespace tessor
