#pragma once

#include <chrono>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/BuildJob.h"
#include "cli/Command.h"
#include "cli/FolderWatcher.h"
#include "cli/RebuildSchedule.h"
#include "cli/Terminals.h"
#include "cli/WatchedFiles.h"
#include "project/policy/ProgramPolicy.h"

namespace tessor::cli {

// tessor-pak watch: builds the package once, then again whenever the project file, the
// password file or a listed file changes, until a stop signal. One line on standard error per
// build.
class WatchCommand : public Command {
 public:
  // As BuildCommand's; makeWatcher gives the folder watcher (unset: the system's).
  WatchCommand(std::istream& in, ProgramPolicy policy, Terminals terminals,
               std::function<int()> stopSignal = {},
               std::function<const char*()> sourceDateEpoch = {},
               std::function<std::unique_ptr<FolderWatcher>()> makeWatcher = {});

  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;

 private:
  // Reads the project, arms the watches and builds; false when a stop signal ended the build.
  bool BuildOnce(const std::vector<std::string>& changes, std::ostream& err);
  // The line that tells how one build went.
  void SayBuilt(const std::string& what, const std::string& outcome,
                std::chrono::steady_clock::time_point began, std::ostream& err) const;
  // Watches the folders of files from now on; a folder that cannot be watched is a warning,
  // once.
  void ArmWatches(const std::vector<std::string>& files, std::ostream& err);

  std::istream& m_in;
  ProgramPolicy m_policy;
  Terminals m_terminals;
  std::function<int()> m_stopSignal;
  std::function<const char*()> m_sourceDateEpoch;
  std::function<std::unique_ptr<FolderWatcher>()> m_makeWatcher;

  BuildJob m_job;
  BuildResources m_resources;
  std::unique_ptr<FolderWatcher> m_watcher;
  std::vector<std::string> m_files;  // as last armed
  std::optional<WatchedFiles> m_watched;
  std::set<std::string> m_unwatchable;  // told once each
};

}  // namespace tessor::cli
