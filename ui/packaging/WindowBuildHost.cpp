#include "ui/packaging/WindowBuildHost.h"

#include <QCheckBox>
#include <utility>

#include "project/AutosaveProject.h"
#include "project/ProjectEntries.h"
#include "project/policy/DataFolder.h"
#include "ui/dialogs/ErrorBox.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/widgets/PasswordBox.h"
#include "ui/widgets/ProgressGauge.h"

namespace tessor::ui {
namespace {

bool IsChecked(const QPointer<QCheckBox>& box) {
  return box != nullptr && box->isChecked();
}

}  // namespace

WindowBuildHost::WindowBuildHost(BuildControls controls, FileDialogs& dialogs, const FileList& list,
                                 const ProjectSession& session, ErrorBox& errorBox,
                                 std::function<bool()> closing, DataFolder dataFolder)
    : m_controls(std::move(controls)),
      m_dialogs(dialogs),
      m_list(list),
      m_session(session),
      m_errorBox(errorBox),
      m_closing(std::move(closing)),
      m_dataFolder(std::move(dataFolder)) {}

std::optional<std::string> WindowBuildHost::ChoosePackagePath() {
  return m_dialogs.ChoosePackagePath();
}

std::string WindowBuildHost::CurrentPackagePath() {
  return m_dialogs.LastPackagePath();
}

std::string WindowBuildHost::SourceFolder() {
  return m_session.EntryFolder();
}

std::vector<BuildInput> WindowBuildHost::OtherInputs() {
  return {{"the project file", m_session.CurrentProjectPath()}};
}

bool WindowBuildHost::UsePassword() {
  return IsChecked(m_controls.usePassword);
}

std::string WindowBuildHost::PasswordText() {
  return m_controls.password != nullptr ? m_controls.password->Password().toStdString()
                                        : std::string();
}

bool WindowBuildHost::UseCryptography() {
  return IsChecked(m_controls.useCryptography);
}

bool WindowBuildHost::UseAutosave() {
  return IsChecked(m_controls.useAutosave);
}

void WindowBuildHost::SetProgressMaximum(std::int32_t maximum) {
  if (m_controls.gauge != nullptr) {
    m_controls.gauge->SetMaxValue(maximum);
  }
}

void WindowBuildHost::SetProgress(std::int32_t progress) {
  if (m_controls.gauge != nullptr) {
    m_controls.gauge->SetProgress(progress);
  }
}

bool WindowBuildHost::InterruptRequested() {
  return m_closing && m_closing();
}

void WindowBuildHost::Autosave(const std::string& packagePath) {
  FileList saved;
  saved.ReplacePaths(AbsoluteEntries(m_list.Paths(), m_session.EntryFolder()));
  AutosaveProject(saved, packagePath, m_dataFolder);
}

std::string WindowBuildHost::AutosaveFile(const std::string& packagePath) {
  return AutosavePathFor(packagePath, m_dataFolder.Path());
}

}  // namespace tessor::ui
