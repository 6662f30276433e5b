#pragma once

#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/packaging/BuildHost.h"
#include "project/FileList.h"
#include "project/ProjectSession.h"
#include "project/policy/DataFolder.h"
#include "ui/base/Clock.h"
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
// closing every build stops at its next step. Relative entries are found below the folder of
// the project the list was loaded from, as the command line finds them, so one project gives
// one package from either front end, whatever folder the window was started in.
class WindowBuildHost : public BuildHost {
 public:
  // dataFolder is where autosave writes; session tells the current project; clock times each
  // build's pace for the gauge's estimate of the time left.
  WindowBuildHost(BuildControls controls, FileDialogs& dialogs, const FileList& list,
                  const ProjectSession& session, ErrorBox& errorBox, std::function<bool()> closing,
                  DataFolder dataFolder, Clock clock = SteadyClock());

  std::optional<std::string> ChoosePackagePath() override;
  std::string SourceFolder() override;
  // The current project file: a package written over it would leave neither. The window reads
  // no password file (the box holds the password).
  std::vector<BuildInput> OtherInputs() override;
  bool UsePassword() override;
  std::string PasswordText() override;
  bool UseCryptography() override;
  bool UseAutosave() override;
  void SetProgressMaximum(std::int32_t maximum) override;
  void SetProgress(std::int32_t progress) override;
  bool InterruptRequested() override;
  // The gauge's detail: the bytes of the item in progress and of the whole build, and the time
  // left at the pace since that build first told its bytes; shown at most every
  // kDetailInterval (the latest news at the interval's end), a build's first and last news at
  // once.
  void BytesKnown(const BuildBytes& bytes) override;
  // The saved copy lies in the data folder, so its relative entries are made absolute: they
  // name the same files from there.
  void Autosave(const std::string& packagePath) override;
  std::string AutosaveFile(const std::string& packagePath) override;

 private:
  static constexpr std::chrono::milliseconds kDetailInterval{100};

  void ShowPendingDetail();
  void ShowDetail(const BuildBytes& bytes, SteadyTime now);

  BuildControls m_controls;
  FileDialogs& m_dialogs;
  const FileList& m_list;
  const ProjectSession& m_session;
  ErrorBox& m_errorBox;
  std::function<bool()> m_closing;
  DataFolder m_dataFolder;
  Clock m_clock;
  // When each build still telling its bytes began, innermost last: nested builds share the
  // gauge, and each keeps its own pace.
  std::vector<std::pair<std::uint64_t, SteadyTime>> m_buildStarts;
  std::uint64_t m_detailBuild = 0;  // whose news the gauge shows; 0 for none
  SteadyTime m_detailShownAt{};
  std::optional<BuildBytes> m_pendingDetail;
  QTimer m_detailTimer;
};

}  // namespace tessor::ui
