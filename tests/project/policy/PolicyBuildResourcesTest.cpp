// Both programs give a build its resources through BuildResourcesFor, so what one front end's
// options change and what the policy decides meet here once.
#include "project/policy/PolicyBuildResources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/base/Errors.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::TemporaryFolder;
using testing::WriteFileBytes;

// Every part of the policy differs from a build's defaults, so a part left out shows.
ProgramPolicy PolicyIn(const TemporaryFolder& folder, const char* compressorSetting) {
  // The folder is the caller's, so calls that share one also share the setting file's path.
  ProgramPolicy policy(DataFolder(folder / "data/"));
  policy.workers = 6;
  policy.recordCacheFolder = folder / "cache";
  policy.spareFolder = folder / "spare";
  // A null setting leaves compressorSettingFile unset. A file written by an earlier call may still
  // lie in the folder, but this policy does not name it.
  if (compressorSetting != nullptr) {
    policy.compressorSettingFile = folder / "compressor";
    WriteFileBytes(folder / "compressor", compressorSetting);
  }
  return policy;
}

TEST(PolicyBuildResourcesTest, ThePolicyGivesWhatNoChoiceChanges) {
  TemporaryFolder folder;
  // Both stay empty and stand for a choice not made, which lets the policy's own value through.
  const std::optional<unsigned> policyWorkers;
  const std::optional<Compressor> theSetting;
  const struct {
    const char* name;
    const char* compressorSetting;  // nullptr: the policy names no setting file
    BuildChoices choices;
    unsigned workers;
    Compressor compressor;
    bool recordCache;
  } cases[] = {
      {"the policy alone", "fast\n", {policyWorkers, theSetting, true}, 6, Compressor::kFast, true},
      {"no setting file", nullptr, {policyWorkers, theSetting, true}, 6, Compressor::kZlib, true},
      {"workers chosen", "smallest", {2, theSetting, true}, 2, Compressor::kSmallest, true},
      {"compressor chosen",
       "fast",
       {policyWorkers, Compressor::kZlib, true},
       6,
       Compressor::kZlib,
       true},
      {"cache refused", "fast", {policyWorkers, theSetting, false}, 6, Compressor::kFast, false},
      {"everything chosen",
       "fast",
       {1, Compressor::kSmallest, false},
       1,
       Compressor::kSmallest,
       false},
  };
  // The cases share one folder, and each one with a setting writes the file anew before it is
  // read. The setting counts with or without a line end: "fast\n" and "fast" both give kFast.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramPolicy policy = PolicyIn(folder, c.compressorSetting);
    const BuildResources resources = BuildResourcesFor(policy, c.choices);
    EXPECT_EQ(resources.workers, c.workers);
    EXPECT_EQ(resources.compressor, c.compressor);
    // The policy names the cache folder in every case, so an empty result can only come from the
    // refusal in the choices.
    EXPECT_EQ(resources.recordCacheFolder,
              c.recordCache ? std::optional<std::string>(folder / "cache") : std::nullopt);
    EXPECT_EQ(resources.spareFolder, folder / "spare");
  }
}

TEST(PolicyBuildResourcesTest, TheCompressorSettingIsReadOnlyWhenNoCompressorIsChosen) {
  TemporaryFolder folder;
  const ProgramPolicy policy = PolicyIn(folder, "no such compressor");
  // PolicyIn stores the unknown name without complaint; the error comes from BuildResourcesFor,
  // which reads the file when no compressor is chosen.
  EXPECT_THROW(BuildResourcesFor(policy), EReadError);
  const BuildChoices fast{std::nullopt, Compressor::kFast, true};
  // The same bad file is still in place, so a result without an exception shows that the choice
  // kept it from being read.
  EXPECT_EQ(BuildResourcesFor(policy, fast).compressor, Compressor::kFast);
}

}  // namespace
}  // namespace tessor
