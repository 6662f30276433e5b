#pragma once

#include <string>

namespace tessor {

// The two parts of a path as written: no separator is added, folded or dropped beyond the one
// last separator that divides them, and nothing is resolved. Every "folder of a path" the
// programs need is FolderOf, or NameOf where a caller keeps the separators before the name.

// The folder part: what precedes the last separator ("a/b/c" gives "a/b", "a//c" gives "a/",
// "a/b/" gives "a/b", whose name is empty); "/" when that separator is the root's ("/c", "/");
// "." (the working folder) for a path without a separator, the empty one included. The result
// can always be opened or joined with "/" and a name.
inline std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The last part: what follows the last separator, the whole path without one.
inline std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tessor
