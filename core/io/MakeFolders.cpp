#include "core/io/MakeFolders.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/base/Errors.h"

namespace tessor {
namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void MakeFolders(const std::string& path) {
  if (path.empty() || IsFolder(path)) {
    return;
  }
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    MakeFolders(path.substr(0, slash));
  }
  if (::mkdir(path.c_str(), 0700) != 0) {
    // Made meanwhile by someone else is as good as made here; a file or a dangling link in
    // its place is not, and every folder below it would fail with a less telling error.
    const int error = errno;
    if (error != EEXIST || !IsFolder(path)) {
      throw CannotCreateFile(path, error);
    }
  }
}

}  // namespace tessor
