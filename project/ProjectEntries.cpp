/*
 * Turns project entries into paths of their files, one result per entry and in the same order.
 * ProjectFolderOf supplies the folder that the other two functions pass to SourcePathOf.
 * EntryFiles stops at that result, while AbsoluteEntries goes on to remove the dependence on the
 * working folder.
 */
#include "project/ProjectEntries.h"

#include <filesystem>
#include <system_error>

#include "core/io/PathParts.h"
#include "core/source/SourcePath.h"

namespace tessor {

std::string ProjectFolderOf(const std::string& projectPath) {
  // A project named without a folder lies in the working folder, where entries stay as written.
  return NameOf(projectPath) == projectPath ? std::string() : FolderOf(projectPath);
}

std::vector<std::string> EntryFiles(const std::vector<std::string>& entries,
                                    const std::string& projectFolder) {
  std::vector<std::string> files;
  files.reserve(entries.size());
  for (const std::string& entry : entries) {
    files.push_back(SourcePathOf(entry, projectFolder));
  }
  return files;
}

std::vector<std::string> AbsoluteEntries(const std::vector<std::string>& entries,
                                         const std::string& projectFolder) {
  std::vector<std::string> absolute;
  absolute.reserve(entries.size());
  for (const std::string& entry : entries) {
    const std::string file = SourcePathOf(entry, projectFolder);
    // Only a path that is still relative after the join needs the working folder put in front.
    if (file.empty() || file.front() == '/') {
      absolute.push_back(file);
      continue;
    }
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(file, error);
    // A failure keeps the path as joined instead of dropping it, so positions still match those in
    // entries.
    absolute.push_back(error ? file : full.string());
  }
  return absolute;
}

}  // namespace tessor
