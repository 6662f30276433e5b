/*
 * Locates the default password setting, preferring XDG_CONFIG_HOME to HOME, and reads it cut to
 * kMaxPasswordLength.
 */
#include "core/DefaultPassword.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/Errors.h"
#include "core/PasswordFile.h"
#include "core/Utf8.h"

namespace tessor {
namespace {

constexpr const char* kRelativePath = "/tessor/default-password";

bool IsAbsoluteFolder(const char* value) {
  return value != nullptr && value[0] == '/';
}

}  // namespace

std::optional<std::string> DefaultPasswordPath(const char* xdgConfigHome, const char* home) {
  if (IsAbsoluteFolder(xdgConfigHome)) {
    return std::string(xdgConfigHome) + kRelativePath;
  }
  if (IsAbsoluteFolder(home)) {
    return std::string(home) + "/.config" + kRelativePath;
  }
  return std::nullopt;
}

std::string ReadDefaultPasswordFile(const std::string& path) {
  struct stat info {};
  // Only a missing file or a parent that is not a folder counts as unset. Another stat failure,
  // such as EACCES, goes on to ReadPasswordFile instead of passing for an absent setting.
  if (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return {};  // no setting made
  }
  return FirstCharacters(ReadPasswordFile(path), kMaxPasswordLength);
}

}  // namespace tessor
