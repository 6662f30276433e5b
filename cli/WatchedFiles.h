#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/FolderWatcher.h"

namespace tessor::cli {

// The folders to watch so that a change to any of files is seen, and which file an event in
// them concerns. A file's own folder is watched; when that folder is missing, the nearest
// folder above it that exists, for the name that leads down towards the file, so a file that
// appears (with its folders) is noticed too.
class WatchedFiles {
 public:
  // files as the build opens them; each is named in Concerned as given here.
  explicit WatchedFiles(const std::vector<std::string>& files);

  const std::set<std::string>& Folders() const noexcept { return m_folders; }
  // The file event concerns, nullopt when none: another name in a watched folder (the package
  // being written, say). An event of a watched folder itself concerns its first file.
  std::optional<std::string> Concerned(const FolderEvent& event) const;

 private:
  std::set<std::string> m_folders;
  // (folder, name) -> the file it leads to, the first one given.
  std::map<std::pair<std::string, std::string>, std::string> m_names;
  std::map<std::string, std::string> m_firstInFolder;
};

}  // namespace tessor::cli
