/*
 * Turns a drop into one flat list of paths, sorting each folder's files separately so that the
 * drop's own order holds between entries.
 */
#include "ui/DroppedPaths.h"

#include <algorithm>
#include <filesystem>

namespace tessor::ui {

std::vector<std::string> ExpandDroppedPaths(const std::vector<std::string>& dropped) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  for (const std::string& path : dropped) {
    std::error_code error;
    // symlink_status looks at the link itself, so a dropped link to a folder stays one path, as
    // does a path that does not exist.
    if (!fs::is_directory(fs::symlink_status(path, error))) {
      paths.push_back(path);
      continue;
    }
    std::vector<std::string> files;
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied)) {
      if (entry.is_regular_file()) {
        files.push_back(entry.path().string());
      }
    }
    // std::string compares as unsigned bytes, which is the order we promise.
    std::sort(files.begin(), files.end());
    paths.insert(paths.end(), files.begin(), files.end());
  }
  return paths;
}

}  // namespace tessor::ui
