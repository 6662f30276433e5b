/*
 * Reads a password out of a small file and drops its line end, refusing a file that is too long.
 */
#include "core/settings/PasswordFile.h"

#include "core/base/AbsolutePath.h"
#include "core/base/Errors.h"
#include "core/settings/SettingFile.h"

namespace tessor {

std::string PasswordFromFileBytes(std::string_view bytes) {
  return std::string(WithoutLineEnd(bytes));
}

std::string ReadPasswordFile(const std::string& path) {
  const std::string bytes = ReadSmallFile(path, kMaxPasswordSourceBytes);
  // Raw bytes are counted, line end included: 4096 characters of ASCII plus LF make 4097 and are
  // refused.
  if (bytes.size() > kMaxPasswordSourceBytes) {
    throw EReadError("Password file \"" + LexicallyAbsolutePath(path) + "\" is longer than " +
                     std::to_string(kMaxPasswordSourceBytes) + " bytes");
  }
  return PasswordFromFileBytes(bytes);
}

}  // namespace tessor
