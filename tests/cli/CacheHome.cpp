// Every build these tests run, in-process or through the binary, keeps its record caches in a
// folder of this test process, never in the user's own cache folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {
namespace {

class CacheHome : public ::testing::Environment {
 public:
  void SetUp() override {
    m_folder = std::make_unique<TemporaryFolder>();
    ::setenv("XDG_CACHE_HOME", m_folder->Path().c_str(), 1);
  }
  void TearDown() override { m_folder.reset(); }

 private:
  std::unique_ptr<TemporaryFolder> m_folder;
};

[[maybe_unused]] ::testing::Environment* const kCacheHome =
    ::testing::AddGlobalTestEnvironment(new CacheHome);

}  // namespace
}  // namespace tessor::testing
