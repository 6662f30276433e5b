#include "core/io/WriteTarget.h"

#include <filesystem>
#include <string_view>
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

namespace {

// The name a path ends in, when it is a plain name; "" for a path that ends in a separator, "."
// or "..", whose place ends in another name than the path spells.
std::string_view LastPlainName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name == "." || name == ".." ? std::string_view() : name;
}

}  // namespace

PathLook LookAtPath(const std::string& path, struct stat& info) {
  PathLook look;
  if (::lstat(path.c_str(), &info) != 0) {
    return look;
  }
  look.nameThere = true;
  if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) {
    return look;  // dangling
  }
  look.file.emplace(info.st_dev, info.st_ino);
  return look;
}

WriteTarget::WriteTarget(const std::string& path)
    : m_place(PlaceOf(path)), m_placeName(LastPlainName(m_place)) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    m_identity.emplace(info.st_dev, info.st_ino);
  }
}

bool WriteTarget::IsReadBy(const std::string& path) const {
  struct stat info {};
  return IsReadBy(path, LookAtPath(path, info));
}

bool WriteTarget::IsReadBy(const std::string& path, const PathLook& look) const {
  if (!look.file && !look.nameThere) {
    // Nothing of that name and no symlink there: the place keeps the name the path ends in
    // (the folders above it may be resolved, the name itself is not).
    const std::string_view name = LastPlainName(path);
    if (!name.empty() && name != m_placeName) {
      return false;
    }
  }
  return IsReadBy(path, look.file);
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
