#include "core/io/MakeFolders.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/base/Errors.h"

namespace tessor {

void MakeFolders(const std::string& path) {
  struct stat info {};
  if (path.empty() || (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
    return;
  }
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    MakeFolders(path.substr(0, slash));
  }
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    throw CannotCreateFile(path, errno);
  }
}

}  // namespace tessor
