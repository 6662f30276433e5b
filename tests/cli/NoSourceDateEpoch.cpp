// The commands run in-process read SOURCE_DATE_EPOCH from this process's environment; a build
// server's value (or a malformed one) would seed or refuse every build of the suite. Tests of
// the variable give it to the commands they run themselves.
#include <gtest/gtest.h>

#include <cstdlib>

namespace tessor::testing {
namespace {

class NoSourceDateEpoch : public ::testing::Environment {
 public:
  void SetUp() override { ::unsetenv("SOURCE_DATE_EPOCH"); }
};

[[maybe_unused]] ::testing::Environment* const kNoSourceDateEpoch =
    ::testing::AddGlobalTestEnvironment(new NoSourceDateEpoch);

}  // namespace
}  // namespace tessor::testing
