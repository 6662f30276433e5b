/*
 * Reads a project file and builds the list's entries from it, giving up with nullopt if either
 * step is stopped.
 */
#include "project/LoadedProject.h"

#include <utility>

namespace tessor {

std::optional<LoadedProject> LoadProjectForList(const std::string& path,
                                                const ProjectLoadWatch& watch) {
  std::optional<std::vector<std::string>> read = ReadProjectFileWatched(path, watch);
  if (!read) {
    return std::nullopt;
  }
  LoadedProject loaded;
  loaded.path = path;
  // Shared before the entries are prepared, because PrepareEntries reads the paths from here and
  // loaded.paths keeps them afterwards.
  loaded.paths = std::make_shared<const std::vector<std::string>>(std::move(*read));
  std::optional<FileList::PreparedEntries> entries =
      FileList::PrepareEntries(*loaded.paths, watch.stop);
  if (!entries) {
    return std::nullopt;
  }
  loaded.entries = std::move(*entries);
  return loaded;
}

}  // namespace tessor
