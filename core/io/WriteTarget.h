#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

namespace tessor {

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

 private:
  std::optional<std::pair<dev_t, ino_t>> m_identity;  // unset while nothing is there
  std::string m_place;
};

// Where path leads: symlinks followed (a dangling last one too), made absolute, "." and ".."
// resolved. Never throws; what cannot be resolved stays as written, made absolute.
std::string PlaceOf(const std::string& path);

}  // namespace tessor
