/*
 * Connects a package build to the command line: progress goes to an optional bar, cache trouble
 * becomes a warning on the error stream, and autosaving writes the listed paths to the data
 * folder. A null m_progress means that no bar is drawn, so each use of it is guarded. Cache
 * warnings do not stop the build.
 */
#include "cli/CliBuildHost.h"

#include <utility>

#include "cli/Diagnostics.h"
#include "project/AutosaveProject.h"
#include "project/FileList.h"
#include "project/ProjectEntries.h"

namespace tessor::cli {

CliBuildHost::CliBuildHost(BuildSettings settings, DataFolder dataFolder, const PackedPaths& list,
                           ProgressBar* progress, std::function<bool()> interrupted,
                           std::ostream& err, bool errIsTerminal)
    : m_settings(std::move(settings)),
      m_dataFolder(std::move(dataFolder)),
      m_list(list),
      m_progress(progress),
      m_interrupted(std::move(interrupted)),
      m_err(err),
      m_errIsTerminal(errIsTerminal) {}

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

void CliBuildHost::ItemBytesRead(std::uint64_t bytes) {
  if (m_progress != nullptr) {
    m_progress->SetItemBytes(bytes);
  }
}

// The bar is cleared first, so that the warning does not run into a half-drawn progress line.
void CliBuildHost::CacheNotRead(const std::string& message) {
  if (m_progress != nullptr) {
    m_progress->Clear();
  }
  SayOnError(m_err, m_errIsTerminal, "build",
             "warning: record cache not read, this build compresses every file: " + message);
}

void CliBuildHost::CacheNotWritten(const std::string& message) {
  if (m_progress != nullptr) {
    m_progress->Clear();  // the bar is drawn again at the next step, if there is one
  }
  SayOnError(
      m_err, m_errIsTerminal, "build",
      "warning: record cache not written, the next build will compress every file: " + message);
}

// Entries are made absolute against the source folder because the saved project lies in the data
// folder, where relative ones would no longer lead to the same files.
void CliBuildHost::Autosave(const std::string& packagePath) {
  FileList saved;
  saved.ReplacePaths(AbsoluteEntries(m_list.Paths(), m_settings.sourceFolder));
  AutosaveProject(saved, packagePath, m_dataFolder);
}

std::string CliBuildHost::AutosaveFile(const std::string& packagePath) {
  return AutosavePathFor(packagePath, m_dataFolder.Path());
}

}  // namespace tessor::cli
