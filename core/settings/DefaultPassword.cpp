#include "core/settings/DefaultPassword.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/base/Errors.h"
#include "core/base/Utf8.h"
#include "core/settings/PasswordFile.h"
#include "core/settings/XdgFolder.h"

namespace tessor {
namespace {

constexpr const char* kRelativePath = "/tessor/default-password";

}  // namespace

std::optional<std::string> DefaultPasswordPath(const char* xdgConfigHome, const char* home) {
  const std::optional<std::string> base = XdgBaseFolder(xdgConfigHome, home, ".config");
  return base ? std::optional<std::string>(*base + kRelativePath) : std::nullopt;
}

std::string ReadDefaultPasswordFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return {};  // no setting made
  }
  return FirstCharacters(ReadPasswordFile(path), kMaxPasswordLength);
}

}  // namespace tessor
