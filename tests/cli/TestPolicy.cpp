/*
 * Gives in-process commands a fixed policy whose record caches sit below one temporary folder,
 * created on first use and shared by later calls.
 */
#include "tests/cli/TestPolicy.h"

#include <utility>

#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {

const std::string& TestCacheHome() {
  static const TemporaryFolder folder;
  return folder.Path();
}

ProgramPolicy TestPolicy(DataFolder dataFolder) {
  ProgramPolicy policy(std::move(dataFolder));
  policy.workers = 4;
  policy.recordCacheFolder = TestCacheHome() + "/tessor";
  return policy;
}

}  // namespace tessor::testing
