#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "cli/ProgressBar.h"
#include "core/packaging/BuildHost.h"
#include "project/PackedPaths.h"
#include "project/policy/DataFolder.h"

namespace tessor::cli {

struct BuildSettings {
  std::string packagePath;
  // Where the project's relative entries are found: its own folder ("" for the working folder).
  std::string sourceFolder;
  bool usePassword = false;
  std::string password;
  bool useCryptography = false;
  bool autosave = false;
};

// The build host of the command line: the package path and the options come from the
// arguments, fixed for the whole build; the progress goes to an optional bar.
class CliBuildHost : public BuildHost {
 public:
  // interrupted is asked at each step between items; progress may be null; err takes what a
  // command run during the build would report (none runs here), and the warnings, escaped when
  // errIsTerminal (see SayOnError). Autosave writes into dataFolder.
  CliBuildHost(BuildSettings settings, DataFolder dataFolder, const PackedPaths& list,
               ProgressBar* progress, std::function<bool()> interrupted, std::ostream& err,
               bool errIsTerminal = false);

  std::optional<std::string> ChoosePackagePath() override { return m_settings.packagePath; }
  std::string SourceFolder() override { return m_settings.sourceFolder; }
  bool UsePassword() override { return m_settings.usePassword; }
  std::string PasswordText() override { return m_settings.password; }
  bool UseCryptography() override { return m_settings.useCryptography; }
  bool UseAutosave() override { return m_settings.autosave; }
  void SetProgressMaximum(std::int32_t maximum) override;
  void SetProgress(std::int32_t progress) override;
  void ItemBytesRead(std::uint64_t bytes) override;
  bool InterruptRequested() override { return m_interrupted && m_interrupted(); }
  void CacheNotRead(const std::string& message) override;
  void CacheNotWritten(const std::string& message) override;
  // The saved copy lies in the data folder, so its relative entries are made absolute: they
  // name the same files from there.
  void Autosave(const std::string& packagePath) override;
  std::string AutosaveFile(const std::string& packagePath) override;

 private:
  BuildSettings m_settings;
  DataFolder m_dataFolder;
  const PackedPaths& m_list;
  ProgressBar* m_progress;
  std::function<bool()> m_interrupted;
  std::ostream& m_err;
  bool m_errIsTerminal;
};

}  // namespace tessor::cli
