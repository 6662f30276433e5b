/*
 * Turns a project line into components to recreate below an output folder, or into a refusal with
 * its reason. The whole entry is checked first, then an absolute one loses the folder's prefix,
 * and the rest is split at '/'.
 */
#include "project/ExtractedEntryPath.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/base/AbsolutePath.h"
#include "core/base/Utf8.h"

namespace tessor {
namespace {

ExtractedEntryPath Refused(std::string why) {
  return {{}, std::move(why)};
}

}  // namespace

ExtractedEntryPath ExtractedPathOf(const std::string& entry, const std::string& projectFolder) {
  if (!IsValidUtf8(entry)) {
    return Refused("not valid UTF-8");
  }
  if (entry.find('\0') != std::string::npos) {
    return Refused("holds a NUL byte");
  }
  std::string relative = entry;
  if (!entry.empty() && entry.front() == '/') {
    std::string folder = LexicallyAbsolutePath(projectFolder.empty() ? "." : projectFolder);
    // The closing slash keeps folder "/a/pro" from matching "/a/project/x".
    if (folder.empty() || folder.back() != '/') {
      folder += '/';
    }
    // Compared as written: a symlink on the way is not followed, so it cannot lead outside.
    if (entry.compare(0, folder.size(), folder) != 0) {
      return Refused("lies outside the project's folder");
    }
    relative = entry.substr(folder.size());
  }
  ExtractedEntryPath path;
  std::size_t start = 0;
  while (start <= relative.size()) {
    const std::size_t end = std::min(relative.find('/', start), relative.size());
    const std::string part = relative.substr(start, end - start);
    // Also catches "/a/pro/../x", which passes the prefix comparison; "b/../c" is refused too,
    // though it would stay inside.
    if (part == "..") {
      return Refused("climbs out of the folder with '..'");
    }
    if (!part.empty() && part != ".") {
      path.parts.push_back(part);
    }
    // For "a/b", start goes 0, 2, 4 and the loop ends.
    start = end + 1;
  }
  if (path.parts.empty()) {
    return Refused("names no file");
  }
  return path;
}

std::string ExtractedName(std::size_t index) {
  char name[32];
  // Five is a minimum width: 123456 gives "123456.bin".
  std::snprintf(name, sizeof name, "%05zu.bin", index);
  return name;
}

}  // namespace tessor
