#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

namespace tessor {

// What one look at a path found: the device and inode of what it leads to, and whether its own
// last name is there at all (a dangling symlink is, though it leads nowhere).
struct PathLook {
  std::optional<std::pair<dev_t, ino_t>> file;
  bool nameThere = false;
};
// Looks at path with one lstat, and a stat only when the name is a symlink; info receives what
// the path leads to, when anything.
PathLook LookAtPath(const std::string& path, struct stat& info);

// The file a save is about to replace, looked at once before anything is written, so that an
// input which is that very file can be refused instead of being overwritten: a save that
// replaced its own project or source would leave the user with neither.
class WriteTarget {
 public:
  explicit WriteTarget(const std::string& path);

  // True when path reads the target: the same device and inode (another spelling of the path,
  // a hard link, a symlink), or, for a path that names nothing yet, the same place once
  // symlinks are followed and it is made absolute. Costs one stat for an existing input.
  bool IsReadBy(const std::string& path) const;
  // The same for a path someone else has just looked at: file is the device and inode found
  // there, nothing when it named nothing. Costs no system call unless nothing was there.
  bool IsReadBy(const std::string& path, const std::optional<std::pair<dev_t, ino_t>>& file) const;
  // The same for a path looked at with LookAtPath: a name that is not there and differs from
  // the target's own costs no system call either.
  bool IsReadBy(const std::string& path, const PathLook& look) const;

 private:
  std::optional<std::pair<dev_t, ino_t>> m_identity;  // unset while nothing is there
  std::string m_place;
  std::string m_placeName;  // the last name of m_place
};

// Where path leads: symlinks followed (a dangling last one too), made absolute, "." and ".."
// resolved. Never throws; what cannot be resolved stays as written, made absolute.
std::string PlaceOf(const std::string& path);

}  // namespace tessor
