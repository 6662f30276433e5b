#include "core/io/MakeFolders.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/base/Errors.h"
#include "core/io/PathParts.h"

namespace tessor {

void MakeFolders(const std::string& path) {
  struct stat info {};
  if (path.empty() || (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
    return;
  }
  // The root and the working folder are their own folders: there the climb ends.
  if (const std::string folder = FolderOf(path); folder != path) {
    MakeFolders(folder);
  }
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    throw CannotCreateFile(path, errno);
  }
}

}  // namespace tessor
