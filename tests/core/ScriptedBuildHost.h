#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/BuildHost.h"

namespace tessor::testing {

// A BuildHost that answers from fields, records every call in order, and runs a script at each
// HandlePendingMessages, so tests can act between two entries as a user at the window would.
class ScriptedBuildHost : public BuildHost {
 public:
  std::optional<std::string> packagePath;  // nullopt: the user cancels
  std::string sourceFolder;                // where relative entries are found
  bool usePassword = false;
  std::string password;
  bool useCryptography = false;
  bool useAutosave = false;
  // Called with the 1-based number of the HandlePendingMessages call.
  std::function<void(int)> onPendingMessages;
  std::function<void(const std::string&)> onAutosave;
  // Asked with the 1-based number of the InterruptRequested call; unset never interrupts.
  std::function<bool(int)> interruptAt;

  std::vector<std::string> commandErrors;  // what CommandFailedDuringBuild was handed
  std::vector<std::string> cacheWarnings;  // what CacheNotWritten was handed
  int interruptChecks = 0;

  // What ItemBytesRead was told, in order; kept apart from calls, whose count depends on speed
  // when workers deflate ahead.
  std::vector<std::uint64_t> itemBytes;

  std::vector<std::string> calls;
  std::vector<std::int32_t> progress;
  std::optional<std::int32_t> progressMaximum;
  int pendingMessageCalls = 0;

  std::optional<std::string> ChoosePackagePath() override;
  std::string CurrentPackagePath() override;
  std::string SourceFolder() override { return sourceFolder; }
  bool UsePassword() override;
  std::string PasswordText() override;
  bool UseCryptography() override;
  bool UseAutosave() override;
  void SetProgressMaximum(std::int32_t maximum) override;
  void SetProgress(std::int32_t value) override;
  void ItemBytesRead(std::uint64_t bytes) override { itemBytes.push_back(bytes); }
  void HandlePendingMessages() override;
  void CommandFailedDuringBuild(std::exception_ptr error) override;
  bool InterruptRequested() override;
  void CacheNotWritten(const std::string& message) override;
  void Autosave(const std::string& path) override;
};

}  // namespace tessor::testing
