#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project/FileList.h"
#include "project/ProjectFileLoad.h"

namespace tessor {

// A project file read whole and made ready to become the list, all of it off the window's
// thread, so the list can take it in one step that copies no path.
struct LoadedProject {
  // As it was given to the load.
  std::string path;
  // The paths as read, shared by what keeps them besides the list (the save point, undo).
  std::shared_ptr<const std::vector<std::string>> paths;
  // The list's own copy of them.
  FileList::PreparedEntries entries;
};

// Reads the project file at path as ReadProjectFileWatched does, and prepares the list's entries
// from it. nullopt when the watch's stop was set, with nothing kept. Throws as
// ReadProjectFileWatched does, and EOutOfResources when the entries do not fit in memory.
std::optional<LoadedProject> LoadProjectForList(const std::string& path,
                                                const ProjectLoadWatch& watch);

}  // namespace tessor
