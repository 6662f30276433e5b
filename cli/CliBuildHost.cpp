#include "cli/CliBuildHost.h"

#include <utility>

#include "project/AutosaveProject.h"
#include "cli/BuildInterrupted.h"

namespace tessor::cli {

CliBuildHost::CliBuildHost(BuildSettings settings, const FileList& list, ProgressBar* progress,
                           std::function<bool()> interrupted)
    : m_settings(std::move(settings)),
      m_list(list),
      m_progress(progress),
      m_interrupted(std::move(interrupted)) {}

void CliBuildHost::SetProgressMaximum(std::int32_t maximum) {
  if (m_progress != nullptr) {
    m_progress->SetMaximum(maximum);
  }
}

void CliBuildHost::SetProgress(std::int32_t progress) {
  if (m_progress != nullptr) {
    m_progress->SetProgress(progress);
  }
}

void CliBuildHost::HandlePendingMessages() {
  if (m_interrupted && m_interrupted()) {
    throw BuildInterrupted{};
  }
}

void CliBuildHost::Autosave(const std::string& packagePath) {
  AutosaveProject(m_list, packagePath);
}

}  // namespace tessor::cli
