/*
 * Tests a path with stat, which follows links: a dangling link gives false.
 */
#include "core/source/SourceFile.h"

#include <sys/stat.h>

#include <string>

namespace tessor {
bool NamesSomethingButAFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace tessor
