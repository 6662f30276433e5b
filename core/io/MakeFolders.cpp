#include "core/io/MakeFolders.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/base/Errors.h"
#include "core/io/PathParts.h"

namespace tessor {
namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Anything already at a folder's place above is left for the folder below it to fail on, so
// the error names the folder that could not be made, with the system's reason ("Not a
// directory").
void MakeMissingFolders(const std::string& path) {
  if (path.empty() || IsFolder(path)) {
    return;
  }
  // The root and the working folder are their own folders: there the climb ends.
  if (const std::string folder = FolderOf(path); folder != path) {
    MakeMissingFolders(folder);
  }
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    throw CannotCreateFile(path, errno);
  }
}

}  // namespace

void MakeFolders(const std::string& path) {
  MakeMissingFolders(path);
  // A file or a dangling link at the place asked for is not the folder, made meanwhile or not.
  if (!path.empty() && !IsFolder(path)) {
    throw CannotCreateFile(path, EEXIST);
  }
}

}  // namespace tessor
