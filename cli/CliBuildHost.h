#pragma once

#include <functional>
#include <string>

#include "core/BuildHost.h"
#include "project/FileList.h"
#include "cli/ProgressBar.h"

namespace tessor::cli {

struct BuildSettings {
  std::string packagePath;
  bool usePassword = false;
  std::string password;
  bool useCryptography = false;
  bool autosave = false;
};

// The build host of the command line: the package path and the options come from the
// arguments, fixed for the whole build; the progress goes to an optional bar.
class CliBuildHost : public BuildHost {
 public:
  // interrupted is asked whenever the build lets pending work run; when it says yes, the host
  // throws BuildInterrupted. progress may be null.
  CliBuildHost(BuildSettings settings, const FileList& list, ProgressBar* progress,
               std::function<bool()> interrupted);

  std::optional<std::string> ChoosePackagePath() override { return m_settings.packagePath; }
  std::string CurrentPackagePath() override { return m_settings.packagePath; }
  bool UsePassword() override { return m_settings.usePassword; }
  std::string PasswordText() override { return m_settings.password; }
  bool UseCryptography() override { return m_settings.useCryptography; }
  bool UseAutosave() override { return m_settings.autosave; }
  void SetProgressMaximum(std::int32_t maximum) override;
  void SetProgress(std::int32_t progress) override;
  void HandlePendingMessages() override;
  void Autosave(const std::string& packagePath) override;

 private:
  BuildSettings m_settings;
  const FileList& m_list;
  ProgressBar* m_progress;
  std::function<bool()> m_interrupted;
};

}  // namespace tessor::cli
