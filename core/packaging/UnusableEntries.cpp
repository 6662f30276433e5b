#include "core/packaging/UnusableEntries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/Errors.h"
#include "core/source/SourcePath.h"

namespace tessor {
namespace {

// Empty when the build could read the file at path; otherwise why not.
std::string WhyNotReadable(const std::string& path, const struct stat& info) {
  if (!S_ISREG(info.st_mode)) {
    return "Not a regular file";
  }
  // With the effective ids, as the build's open uses them.
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) {
    return SystemErrorText(errno);
  }
  return {};
}

}  // namespace

std::vector<UnusableEntry> UnusableEntries(const PathList& list, const std::string& sourceFolder) {
  std::vector<UnusableEntry> unusable;
  const std::int32_t count = list.Count();
  for (std::int32_t i = 0; i < count; ++i) {
    std::string entry = list.PathAt(i);
    const std::string path = SourcePathOf(entry, sourceFolder);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
      unusable.push_back({i + 1, std::move(entry), true, "missing"});
      continue;
    }
    std::string why = WhyNotReadable(path, info);
    if (!why.empty()) {
      unusable.push_back({i + 1, std::move(entry), false, std::move(why)});
    }
  }
  return unusable;
}

}  // namespace tessor
