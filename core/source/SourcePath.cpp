/*
 * Puts a relative entry below its folder: "b" in "/a" or "/a/" gives "/a/b".
 */
#include "core/source/SourcePath.h"

namespace tessor {

std::string SourcePathOf(const std::string& entry, const std::string& folder) {
  if (folder.empty() || entry.empty() || entry.front() == '/') {
    return entry;
  }
  return folder.back() == '/' ? folder + entry : folder + "/" + entry;
}

}  // namespace tessor
