/*
 * Runs package builds in two ways: with the fixture's own report, host and generator, which stay
 * readable afterwards, or with local ones whose results are copied into the returned BuildRun.
 * Both ways read the same list and let the host drive the steps.
 */
#include "tests/core/packaging/BuildFixture.h"

#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {

std::string BuildFixture::Source(const std::string& name, const std::string& bytes) {
  const std::string path = folder / name;
  WriteFileBytes(path, bytes);
  return path;
}

BuildOutcome BuildFixture::Build(const BuildResources& resources) {
  PackageBuild build(list, report, host, generator, resources);
  return host.RunSteps(build);
}

BuildRun BuildFixture::BuildAlone(const std::string& packagePath, const BuildResources& resources,
                                  const std::function<void(int)>& onBetweenSteps) const {
  BuildReport ownReport;
  ScriptedBuildHost ownHost;
  ownHost.packagePath = packagePath;
  ownHost.onBetweenSteps = onBetweenSteps;
  // Started from the stored seed, not copied from the member generator, which an earlier Build may
  // have used.
  RandomGenerator ownGenerator(RandomGenerator::FixedSeed(m_seed));
  BuildRun run;
  PackageBuild build(list, ownReport, ownHost, ownGenerator, resources);
  run.outcome = ownHost.RunSteps(build);
  run.package = PathExists(packagePath) ? ReadFileBytes(packagePath) : "";
  run.report = ownReport.Lines();
  run.calls = ownHost.calls;
  run.cacheWarnings = ownHost.cacheWarnings;
  run.cacheReadWarnings = ownHost.cacheReadWarnings;
  return run;
}

}  // namespace tessor::testing
