#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/RandomGenerator.h"
#include "core/packaging/BuildReport.h"
#include "core/packaging/PackageBuild.h"
#include "tests/core/packaging/ScriptedBuildHost.h"
#include "tests/core/packaging/VectorPathList.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {

// What one build left behind: its outcome, the package file as it is afterwards (empty when
// there is none), the report's lines, and what its host was asked and warned of.
struct BuildRun {
  BuildOutcome outcome;
  std::string package;
  std::vector<std::string> report;
  std::vector<std::string> calls;
  std::vector<std::string> cacheWarnings;
  std::vector<std::string> cacheReadWarnings;
};

// A build as the window runs one, set up in a temporary folder: sources written there, a list
// the test edits, a report, a scripted host and a generator from a fixed seed, so a test's
// packages are the same bytes on every run.
class BuildFixture {
 public:
  explicit BuildFixture(std::uint32_t seed)
      : generator(RandomGenerator::FixedSeed(seed)), m_seed(seed) {}

  // Where the tests' builds write unless they choose otherwise.
  std::string PackagePath() const { return folder / "out.tedf"; }
  // Writes a source with the given bytes into the folder and gives its path.
  std::string Source(const std::string& name, const std::string& bytes);

  // A build of the list through this fixture's report, host and generator, which keep what it
  // did for the test to look at.
  BuildOutcome Build(const BuildResources& resources = {});
  // A build of the list into packagePath through a report, host and generator of its own, the
  // generator started from this fixture's seed, so two such builds differ only in what the test
  // changed between them.
  BuildRun BuildAlone(const std::string& packagePath, const BuildResources& resources,
                      const std::function<void(int)>& onBetweenSteps = nullptr) const;

  TemporaryFolder folder;
  VectorPathList list;
  BuildReport report;
  ScriptedBuildHost host;
  RandomGenerator generator;

 private:
  std::uint32_t m_seed;
};

}  // namespace tessor::testing
