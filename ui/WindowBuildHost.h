#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "core/build/BuildHost.h"
#include "project/DataFolder.h"
#include "project/FileList.h"
#include "ui/widgets/PasswordBox.h"

class QCheckBox;

namespace tessor::ui {

class ErrorBox;
class FileDialogs;
class ProgressGauge;

// The option controls and the gauge a build reads and drives.
struct BuildControls {
  QPointer<QCheckBox> usePassword;
  QPointer<PasswordBox> password;
  QPointer<QCheckBox> useCryptography;
  QPointer<QCheckBox> useAutosave;
  QPointer<ProgressGauge> gauge;
};

// The window's side of a build. Options are read from the controls at the moment the build
// asks, so a change made between two steps takes effect from then on; once the window is
// closing every build stops at its next step.
class WindowBuildHost : public BuildHost {
 public:
  // dataFolder is where autosave writes.
  WindowBuildHost(BuildControls controls, FileDialogs& dialogs, const FileList& list,
                  ErrorBox& errorBox, std::function<bool()> closing, DataFolder dataFolder);

  std::optional<std::string> ChoosePackagePath() override;
  std::string CurrentPackagePath() override;
  bool UsePassword() override;
  std::string PasswordText() override;
  bool UseCryptography() override;
  bool UseAutosave() override;
  void SetProgressMaximum(std::int32_t maximum) override;
  void SetProgress(std::int32_t progress) override;
  bool InterruptRequested() override;
  void Autosave(const std::string& packagePath) override;

 private:
  BuildControls m_controls;
  FileDialogs& m_dialogs;
  const FileList& m_list;
  ErrorBox& m_errorBox;
  std::function<bool()> m_closing;
  DataFolder m_dataFolder;
};

}  // namespace tessor::ui
