/*
 * Finds and reads the default password setting, treating an absent file as an empty password.
 */
#include "core/settings/DefaultPassword.h"

#include "core/base/Utf8.h"
#include "core/settings/PasswordFile.h"
#include "core/settings/SettingFile.h"
#include "core/settings/XdgFolder.h"

namespace tessor {

std::optional<std::string> DefaultPasswordPath(const char* xdgConfigHome, const char* home) {
  return PathInXdgFolder(xdgConfigHome, home, ".config", "tessor/default-password");
}

std::string ReadDefaultPasswordFile(const std::string& path) {
  if (NoSettingFileAt(path)) {
    return {};
  }
  // The byte limit applies before the cut: a 5000-byte file throws and isn't shortened to 32
  // characters.
  return FirstCharacters(ReadPasswordFile(path), kMaxPasswordLength);
}

}  // namespace tessor
