// Linked into the test programs of the rooms that compress: their tests run as the programs do,
// from main() on, with libdeflate's memory counted and failing on request like every other
// buffer's.
#include <gtest/gtest.h>

#include "core/format/CompressionMemory.h"

namespace tessor {
namespace {

class RoutedCompressionMemory : public ::testing::Environment {
 public:
  void SetUp() override { RouteCompressionMemory(); }
};

[[maybe_unused]] ::testing::Environment* const kRouted =
    ::testing::AddGlobalTestEnvironment(new RoutedCompressionMemory);

}  // namespace
}  // namespace tessor
