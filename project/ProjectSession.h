#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "core/packaging/BuildReport.h"
#include "project/FileList.h"
#include "project/ListSavePoint.h"
#include "project/LoadedProject.h"
#include "project/ProjectDialogs.h"
#include "project/policy/DataFolder.h"

namespace tessor {

// The project commands of one window: load, save and clear all, and the project file they work
// on. Only a successful load sets CurrentProjectPath; a save through the dialog leaves it empty,
// so every such save asks again. Failures pass to the caller as the catalogue's exceptions and
// leave the list and CurrentProjectPath as they were (a load that runs out of room part-way
// keeps the entries added so far).
class ProjectSession {
 public:
  // The load dialog starts in dataFolder.
  ProjectSession(FileList& list, BuildReport& report, ProjectDialogs& dialogs,
                 DataFolder dataFolder);

  // Asks for a project file, replaces the list by its paths (all unchecked) and makes it the
  // current project. Cancel changes nothing. Throws EFOpenError, EReadError, EOutOfMemory,
  // EOutOfResources.
  void LoadProject();
  // Loads the project file at path as LoadProject does with a chosen file (the path is kept as
  // given). Throws as LoadProject does.
  void LoadProjectFile(const std::string& path);
  // The two halves of LoadProject for a load that reads off the window's thread: the dialog
  // (nullopt for Cancel), and the loaded project made the list and the current project, as
  // LoadProjectFile does. Adopting returns the list's earlier entries, for the caller to give
  // back where it suits; it throws EOutOfResources past the list's limit.
  std::optional<std::string> ChooseProjectToLoad();
  FileList::PreparedEntries AdoptLoadedProject(LoadedProject& loaded);
  // An empty list adds the two empty-list lines to the report and writes nothing. Otherwise
  // writes the current project without asking, or, with none, the file the user picks.
  // Throws EFCreateError (also for a path holding CR or LF, before any file is touched),
  // EWriteError.
  void SaveProject();
  // Forgets the current project, then empties the list; the report stays.
  void ClearAll();

  // True when the list has entries that differ from those last loaded from or saved to a
  // project file (ListSavePoint).
  bool ListUnsaved() const { return m_savePoint.Unsaved(m_list); }
  // Keeps an unsaved list as a recovery project in the data folder (KeepRecoveryProject), its
  // relative entries made absolute against the current project's folder, where they were
  // found; afterwards the list counts as saved. Returns the path written, nullopt when the list
  // was not unsaved. Throws as KeepRecoveryProject.
  std::optional<std::string> KeepUnsavedList(const std::tm& localTime);

  const std::string& CurrentProjectPath() const noexcept { return m_currentProjectPath; }
  // Where the list's relative entries are found: the current project's own folder, made
  // absolute, as a project travels with its assets; "" (the working folder) with no project.
  // Entries added by the commands are absolute, so only a loaded list has relative ones.
  std::string EntryFolder() const;
  // Undo and redo of a load or a clear bring back the project the list belonged to, so that a
  // save goes where it went then.
  void RestoreCurrentProjectPath(std::string path) { m_currentProjectPath = std::move(path); }

 private:
  std::string InitialOpenFolder() const;

  FileList& m_list;
  BuildReport& m_report;
  ProjectDialogs& m_dialogs;
  DataFolder m_dataFolder;
  std::string m_currentProjectPath;
  ListSavePoint m_savePoint;
};

}  // namespace tessor
