/*
 * Decides where the data folder is and what autosave files in it are called. ResolveDataFolder
 * prefers an existing folder beside the program, then a per-user one. The DataFolder it returns
 * carries a flag saying whether MakeReady may create it, which is set just for the per-user
 * folder.
 */
#include "project/DataFolder.h"

#include <sys/stat.h>

#include <cstddef>
#include <string_view>

#include "core/io/MakeFolders.h"
#include "core/settings/XdgFolder.h"

namespace tessor {
namespace {

constexpr std::string_view kDataFolderName = "data";
constexpr std::string_view kProjectExtension = ".tpk";
constexpr std::string_view kUserFolderBelowDataHome = "/tessor-pak-editor/data/";

// stat follows links, so a link to a folder counts as one; a path that cannot be examined does
// not.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::size_t LastSeparator(const std::string& path) {
  return path.find_last_of('/');
}

}  // namespace

DataFolder DataFolder::MadeOnNeed(std::string path) {
  DataFolder folder(std::move(path));
  folder.m_madeOnNeed = true;
  return folder;
}

void DataFolder::MakeReady() const {
  if (m_madeOnNeed) {
    // Drops the trailing separators, so "/home/u/data/" is passed as "/home/u/data".
    MakeFolders(m_path.substr(0, m_path.find_last_not_of('/') + 1));
  }
}

std::string DataFolderPathFor(const std::string& programPath) {
  std::string folder;
  const std::size_t last = LastSeparator(programPath);
  if (last != std::string::npos) {
    // A separator that ends the root belongs to the folder; any other one only divides the
    // folder from the program's name.
    const bool dividesNames = last >= 1 && programPath[last - 1] != '/';
    // "/opt/app/tool" gives "/opt/app", while "/tool" keeps its "/" and ends up as "//data/".
    folder = programPath.substr(0, dividesNames ? last : last + 1);
  }
  folder += '/';
  folder += kDataFolderName;
  folder += '/';
  return folder;
}

std::string AutosavePathFor(const std::string& packagePath, const std::string& dataFolderPath) {
  const std::size_t last = LastSeparator(packagePath);
  const std::size_t nameStart = last == std::string::npos ? 0 : last + 1;
  std::string_view name = std::string_view(packagePath).substr(nameStart);
  // Just the last dot counts: "a.b.pak" becomes "a.b.tpk".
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
  const std::optional<std::string> base = XdgBaseFolder(xdgDataHome, home, ".local/share");
  return base ? std::optional<std::string>(*base + std::string(kUserFolderBelowDataHome))
              : std::nullopt;
}

DataFolder ResolveDataFolder(const std::optional<std::string>& programPath, const char* xdgDataHome,
                             const char* home) {
  const std::string beside = DataFolderPathFor(programPath.value_or(""));
  // Without a known program path, beside is not a real neighbour of the program, so it is not
  // looked up.
  if (programPath && IsFolder(beside)) {
    return DataFolder(beside);
  }
  if (std::optional<std::string> user = UserDataFolderPath(xdgDataHome, home)) {
    return DataFolder::MadeOnNeed(std::move(*user));
  }
  // Not marked for creation, so MakeReady leaves this folder alone.
  return DataFolder(beside);
}

}  // namespace tessor
