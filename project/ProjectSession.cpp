/*
 * Moves a list of entries between project files and the window's list while keeping two things in
 * step with it: the current project path and the save point. Loading ends in AdoptLoadedProject,
 * which updates all three. Saving and KeepUnsavedList write first and mark the save point
 * afterwards, so a write that throws leaves the list counted as before. The current path decides
 * both whether SaveProject asks for a target and where relative entries are looked up.
 */
#include "project/ProjectSession.h"

#include <utility>
#include <vector>

#include "core/base/AbsolutePath.h"
#include "core/base/Errors.h"
#include "project/ProjectEntries.h"
#include "project/ProjectFile.h"
#include "project/RecoveryProjects.h"

namespace tessor {

ProjectSession::ProjectSession(FileList& list, BuildReport& report, ProjectDialogs& dialogs,
                               DataFolder dataFolder)
    : m_list(list), m_report(report), m_dialogs(dialogs), m_dataFolder(std::move(dataFolder)) {}

std::string ProjectSession::InitialOpenFolder() const {
  try {
    m_dataFolder.MakeReady();
  } catch (const EFCreateError&) {
    // The dialog opens elsewhere; loading needs nothing from this folder.
  }
  std::string folder = m_dataFolder.Path();
  // Dialogs take a folder without its final separator.
  if (!folder.empty()) {
    folder.pop_back();
  }
  return folder;
}

void ProjectSession::LoadProject() {
  const std::optional<std::string> chosen = ChooseProjectToLoad();
  if (!chosen) {
    return;
  }
  LoadProjectFile(*chosen);
}

std::optional<std::string> ProjectSession::ChooseProjectToLoad() {
  return m_dialogs.ChooseProjectToOpen(InitialOpenFolder());
}

void ProjectSession::LoadProjectFile(const std::string& path) {
  // Read in full before the list is touched, so a file that cannot be read leaves it as it was.
  std::optional<LoadedProject> loaded = LoadProjectForList(path, {});
  AdoptLoadedProject(*loaded);
}

FileList::PreparedEntries ProjectSession::AdoptLoadedProject(LoadedProject& loaded) {
  // Goes first because it can throw: the path and the save point then still belong to the old
  // list.
  FileList::PreparedEntries earlier = m_list.ReplacePaths(std::move(loaded.entries));
  m_currentProjectPath = loaded.path;
  m_savePoint.Mark(m_list, loaded.paths);
  return earlier;
}

void ProjectSession::SaveProject() {
  if (m_list.Count() == 0) {
    m_report.AppendEmptyListLines();
    return;
  }
  std::optional<std::string> target = m_currentProjectPath;
  if (m_currentProjectPath.empty()) {
    target = m_dialogs.ChooseProjectToSave();
    if (!target) {
      return;
    }
  }
  // One copy serves the file and the save point, so what is marked as saved is exactly what was
  // written.
  std::vector<std::string> paths = m_list.Paths();
  WriteProjectFile(*target, paths);
  m_savePoint.Mark(m_list, std::move(paths));
}

std::optional<std::string> ProjectSession::KeepUnsavedList(const std::tm& localTime) {
  if (!ListUnsaved()) {
    return std::nullopt;
  }
  std::vector<std::string> paths = m_list.Paths();
  std::string kept = KeepRecoveryProject(m_dataFolder, localTime, paths, EntryFolder());
  // The current project path stays as it is, so a later SaveProject still goes to the user's own
  // file and not to the recovery copy.
  m_savePoint.Mark(m_list, std::move(paths));
  return kept;
}

std::string ProjectSession::EntryFolder() const {
  if (m_currentProjectPath.empty()) {
    return {};
  }
  // Made absolute first, since ProjectFolderOf gives "" for a bare name: "a.txt" loaded from /work
  // yields the folder of /work/a.txt.
  return ProjectFolderOf(LexicallyAbsolutePath(m_currentProjectPath));
}

void ProjectSession::ClearAll() {
  m_currentProjectPath.clear();
  m_list.Clear();
}

}  // namespace tessor
