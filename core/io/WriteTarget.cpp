#include "core/io/WriteTarget.h"

#include <filesystem>
#include <system_error>

#include "core/io/SafeFileWriter.h"

namespace tessor {

std::string PlaceOf(const std::string& path) {
  // The last symlink first, as a save follows it even when what it names does not exist yet;
  // the folders above it are resolved by the library, which leaves a missing tail as written.
  const std::string resolved = ResolveSymlinks(path);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(resolved, error);
  if (error) {
    return resolved;
  }
  const std::filesystem::path place = std::filesystem::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal().string() : place.string();
}

WriteTarget::WriteTarget(const std::string& path) : m_place(PlaceOf(path)) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    m_identity.emplace(info.st_dev, info.st_ino);
  }
}

bool WriteTarget::IsReadBy(const std::string& path) const {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    return IsReadBy(path, std::make_pair(info.st_dev, info.st_ino));
  }
  return IsReadBy(path, std::nullopt);
}

bool WriteTarget::IsReadBy(const std::string& path,
                           const std::optional<std::pair<dev_t, ino_t>>& file) const {
  if (file) {
    return m_identity == file;
  }
  // Nothing there now, so it can only be the target by its place: the save is about to make it.
  return !path.empty() && PlaceOf(path) == m_place;
}

}  // namespace tessor
