// libdeflate's memory, routed as the programs route it: counted, and failing on request like
// every other buffer's.
#include "core/format/CompressionMemory.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/base/Allocation.h"
#include "core/base/Errors.h"
#include "core/format/WholeBufferDeflater.h"

namespace tessor {
namespace {

TEST(CompressionMemoryTest, LibdeflatesCompressorIsCountedAndFailsOnRequest) {
  const std::int64_t before = LiveAllocationCount();
  {
    std::optional<WholeBufferDeflater> deflater(std::in_place, 6);
    EXPECT_GT(LiveAllocationCount(), before);
    deflater.reset();
    EXPECT_EQ(LiveAllocationCount(), before);
  }
  FailAllocationRequest(1);
  EXPECT_THROW(WholeBufferDeflater(12), EOutOfMemory);
  FailAllocationRequest(0);
  EXPECT_EQ(LiveAllocationCount(), before);
}

}  // namespace
}  // namespace tessor
