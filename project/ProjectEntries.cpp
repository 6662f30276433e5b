#include "project/ProjectEntries.h"

#include <filesystem>
#include <system_error>

#include "core/source/SourcePath.h"

namespace tessor {

std::string ProjectFolderOf(const std::string& projectPath) {
  const auto slash = projectPath.find_last_of('/');
  if (slash == std::string::npos) {
    return {};
  }
  return slash == 0 ? std::string("/") : projectPath.substr(0, slash);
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
    if (file.empty() || file.front() == '/') {
      absolute.push_back(file);
      continue;
    }
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(file, error);
    absolute.push_back(error ? file : full.string());
  }
  return absolute;
}

}  // namespace tessor
