#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/packaging/BuildHost.h"
#include "core/packaging/PackageBuild.h"

namespace tessor::testing {

// A BuildHost that answers from fields, records every call in order, and steps builds itself
// (RunSteps), running a script between two steps, so tests can act between two entries as a
// user at the window would.
class ScriptedBuildHost : public BuildHost {
 public:
  std::optional<std::string> packagePath;  // nullopt: the user cancels
  std::string sourceFolder;                // where relative entries are found
  bool usePassword = false;
  std::string password;
  bool useCryptography = false;
  bool useAutosave = false;
  // Called with the 1-based number of the pause between two steps.
  std::function<void(int)> onBetweenSteps;
  std::function<void(const std::string&)> onAutosave;
  // Asked with the 1-based number of the InterruptRequested call; unset never interrupts.
  std::function<bool(int)> interruptAt;

  std::vector<std::string> commandErrors;      // what the script threw between steps
  std::vector<std::string> cacheWarnings;      // what CacheNotWritten was handed
  std::vector<std::string> cacheReadWarnings;  // what CacheNotRead was handed
  int interruptChecks = 0;

  // What ItemBytesRead was told, in order; kept apart from calls, whose count depends on speed
  // when workers deflate ahead.
  std::vector<std::uint64_t> itemBytes;
  // What BytesKnown was told, in order, each with its build's serial cleared.
  std::vector<BuildBytes> bytesKnown;

  std::vector<std::string> calls;
  std::vector<std::int32_t> progress;
  std::optional<std::int32_t> progressMaximum;
  int betweenStepCalls = 0;

  // Takes every step of build, pausing between two steps after the first (where the window lets
  // commands run) and waiting while an item is in progress on its thread.
  BuildOutcome RunSteps(PackageBuild& build);

  std::optional<std::string> ChoosePackagePath() override;
  std::string SourceFolder() override { return sourceFolder; }
  bool UsePassword() override;
  std::string PasswordText() override;
  bool UseCryptography() override;
  bool UseAutosave() override;
  void SetProgressMaximum(std::int32_t maximum) override;
  void SetProgress(std::int32_t value) override;
  void ItemBytesRead(std::uint64_t bytes) override { itemBytes.push_back(bytes); }
  void BytesKnown(const BuildBytes& bytes) override;
  bool InterruptRequested() override;
  void CacheNotRead(const std::string& message) override;
  void CacheNotWritten(const std::string& message) override;
  void Autosave(const std::string& path) override;

 private:
  void BetweenSteps();
};

// A build of list stepped by host.RunSteps.
BuildOutcome RunScripted(const PathList& list, BuildReport& report, ScriptedBuildHost& host,
                         RandomGenerator& generator, const BuildResources& resources = {});

}  // namespace tessor::testing
