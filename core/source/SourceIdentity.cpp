/*
 * Fills an identity from stat data, either the caller's or freshly taken for a path.
 */
#include "core/source/SourceIdentity.h"

namespace tessor {

SourceIdentity SourceIdentity::Of(const struct stat& info) noexcept {
  // Aggregate initialization: the values must keep the order of the struct's fields.
  return {info.st_dev, info.st_ino, info.st_size, static_cast<long long>(info.st_mtim.tv_sec),
          info.st_mtim.tv_nsec};
}

std::optional<SourceIdentity> CurrentIdentity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return SourceIdentity::Of(info);
}

}  // namespace tessor
