#include "project/policy/DataFolder.h"

#include <sys/stat.h>

#include <cstddef>
#include <string_view>

#include "core/io/MakeFolders.h"
#include "core/io/PathParts.h"
#include "core/settings/XdgFolder.h"

namespace tessor {
namespace {

constexpr std::string_view kDataFolderName = "data";
constexpr std::string_view kProjectExtension = ".tpk";
constexpr std::string_view kUserFolderBelowDataHome = "tessor-pak-editor/data/";

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

DataFolder DataFolder::MadeOnNeed(std::string path) {
  DataFolder folder(std::move(path));
  folder.m_madeOnNeed = true;
  return folder;
}

void DataFolder::MakeReady() const {
  if (m_madeOnNeed) {
    MakeFolders(m_path.substr(0, m_path.find_last_not_of('/') + 1));
  }
}

std::string DataFolderPathFor(const std::string& programPath) {
  // The program's folder as written, with every separator before the name ("" for a bare name).
  std::string folder = programPath.substr(0, programPath.size() - NameOf(programPath).size());
  // A lone separator after a folder's name only divides it from the program's name and serves
  // "data" as well; the root's own, one after another, or none at all gets one of its own.
  const bool dividesNames = folder.size() >= 2 && folder[folder.size() - 2] != '/';
  if (!dividesNames) {
    folder += '/';
  }
  folder += kDataFolderName;
  folder += '/';
  return folder;
}

std::string AutosavePathFor(const std::string& packagePath, const std::string& dataFolderPath) {
  const std::string fileName = NameOf(packagePath);
  std::string_view name = fileName;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    name = name.substr(0, dot);
  }
  std::string path = dataFolderPath;
  path += name;
  path += kProjectExtension;
  return path;
}

std::optional<std::string> UserDataFolderPath(const char* xdgDataHome, const char* home) {
  return PathInXdgFolder(xdgDataHome, home, ".local/share", kUserFolderBelowDataHome);
}

DataFolder ResolveDataFolder(const std::optional<std::string>& programPath, const char* xdgDataHome,
                             const char* home) {
  const std::string beside = DataFolderPathFor(programPath.value_or(""));
  if (programPath && IsFolder(beside)) {
    return DataFolder(beside);
  }
  if (std::optional<std::string> user = UserDataFolderPath(xdgDataHome, home)) {
    return DataFolder::MadeOnNeed(std::move(*user));
  }
  return DataFolder(beside);
}

}  // namespace tessor
