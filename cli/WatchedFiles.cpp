/*
 * Maps the files a build reads to folders that can be watched, and maps an event in such a folder
 * back to a file. The constructor fills the lookups in one pass and Concerned only reads them, so
 * folders created or removed later count only once a new object is built.
 */
#include "cli/WatchedFiles.h"

#include <sys/stat.h>

#include "core/base/AbsolutePath.h"
#include "core/io/PathParts.h"

namespace tessor::cli {
namespace {

// Asked once per folder, however many files share it.
bool IsFolder(const std::string& path, std::map<std::string, bool>& known) {
  const auto found = known.find(path);
  if (found != known.end()) {
    return found->second;
  }
  struct stat info {};
  const bool folder = ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  known.emplace(path, folder);
  return folder;
}

}  // namespace

WatchedFiles::WatchedFiles(const std::vector<std::string>& files) {
  std::map<std::string, bool> known;
  for (const std::string& file : files) {
    // Absolute, so that a folder has one spelling whatever the entries' spellings.
    const std::string absolute = LexicallyAbsolutePath(file);
    std::string name = NameOf(absolute);
    std::string folder = FolderOf(absolute);
    // Climbs to the nearest existing folder, keeping the segment just left as the name to wait
    // for: with only /a present, /a/b/c.txt ends as folder /a and name b.
    while (!IsFolder(folder, known) && folder != "/") {
      name = NameOf(folder);
      folder = FolderOf(folder);
    }
    m_folders.insert(folder);
    m_names.emplace(std::make_pair(folder, name), file);
    m_firstInFolder.emplace(folder, file);
  }
}

std::optional<std::string> WatchedFiles::Concerned(const FolderEvent& event) const {
  if (event.name.empty()) {
    const auto found = m_firstInFolder.find(event.folder);
    return found == m_firstInFolder.end() ? std::nullopt : std::optional(found->second);
  }
  const auto found = m_names.find({event.folder, event.name});
  return found == m_names.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace tessor::cli
