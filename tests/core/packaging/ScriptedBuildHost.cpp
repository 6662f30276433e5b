/*
 * Stands in for the window during a build: each question is answered from a field the test set
 * beforehand, and what the build asks or tells is kept for the test to compare afterwards.
 * RunScripted makes the build and hands it to RunSteps, which passes BetweenSteps to RunBuild as
 * the pause where the test's script acts. Nothing here clears the recordings or counters, so a
 * host used for two builds accumulates both.
 */
#include "tests/core/packaging/ScriptedBuildHost.h"

#include "core/base/FailureDescription.h"

namespace tessor::testing {

std::optional<std::string> ScriptedBuildHost::ChoosePackagePath() {
  calls.push_back("ChoosePackagePath");
  return packagePath;
}

bool ScriptedBuildHost::UsePassword() {
  calls.push_back("UsePassword");
  return usePassword;
}

std::string ScriptedBuildHost::PasswordText() {
  calls.push_back("PasswordText");
  return password;
}

bool ScriptedBuildHost::UseCryptography() {
  calls.push_back("UseCryptography");
  return useCryptography;
}

bool ScriptedBuildHost::UseAutosave() {
  calls.push_back("UseAutosave");
  return useAutosave;
}

void ScriptedBuildHost::SetProgressMaximum(std::int32_t maximum) {
  calls.push_back("SetProgressMaximum");
  progressMaximum = maximum;
}

void ScriptedBuildHost::SetProgress(std::int32_t value) {
  calls.push_back("SetProgress");
  progress.push_back(value);
}

void ScriptedBuildHost::BetweenSteps() {
  calls.push_back("BetweenSteps");
  ++betweenStepCalls;
  // The pause is counted and recorded even without a script, so setting one does not shift the
  // numbers.
  if (onBetweenSteps) {
    // A command run here owns its errors, as it does in the window.
    try {
      onBetweenSteps(betweenStepCalls);
    } catch (...) {
      // Keeping only the message stops the exception here, so a throwing script does not unwind
      // RunBuild.
      commandErrors.push_back(DescribeFailure(std::current_exception()).message);
    }
  }
}

BuildOutcome ScriptedBuildHost::RunSteps(PackageBuild& build) {
  return RunBuild(build, [this] { BetweenSteps(); });
}

void ScriptedBuildHost::BytesKnown(const BuildBytes& bytes) {
  BuildBytes told = bytes;
  // With the serial zeroed, recordings of two builds can be compared for equality.
  told.build = 0;
  bytesKnown.push_back(told);
}

bool ScriptedBuildHost::InterruptRequested() {
  ++interruptChecks;
  // Counted before asking, so a script returning n == 3 interrupts at the third check.
  return interruptAt && interruptAt(interruptChecks);
}

// Not among the calls: a rebuild from a damaged cache must ask its host what a full build asks.
void ScriptedBuildHost::CacheNotRead(const std::string& message) {
  cacheReadWarnings.push_back(message);
}

void ScriptedBuildHost::CacheNotWritten(const std::string& message) {
  calls.push_back("CacheNotWritten");
  cacheWarnings.push_back(message);
}

void ScriptedBuildHost::Autosave(const std::string& path) {
  calls.push_back("Autosave");
  if (onAutosave) {
    onAutosave(path);
  }
}

BuildOutcome RunScripted(const PathList& list, BuildReport& report, ScriptedBuildHost& host,
                         RandomGenerator& generator, const BuildResources& resources) {
  PackageBuild build(list, report, host, generator, resources);
  return host.RunSteps(build);
}

}  // namespace tessor::testing
