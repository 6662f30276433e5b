#include "core/settings/PasswordFile.h"

#include "core/base/AbsolutePath.h"
#include "core/base/Errors.h"
#include "core/io/ReadableFile.h"

namespace tessor {

std::string PasswordFromFileBytes(std::string_view bytes) {
  if (bytes.ends_with("\r\n")) {
    bytes.remove_suffix(2);
  } else if (bytes.ends_with('\n')) {
    bytes.remove_suffix(1);
  }
  return std::string(bytes);
}

std::string ReadPasswordFile(const std::string& path) {
  const FileDescriptor file = OpenRegularFileForReading(path, ReadLock::kNone);
  // One byte more than allowed tells a file at the limit from a longer one.
  char buffer[kMaxPasswordSourceBytes + 1];
  const std::size_t got = ReadFully(file.Get(), buffer, sizeof buffer, path);
  if (got > kMaxPasswordSourceBytes) {
    throw EReadError("Password file \"" + LexicallyAbsolutePath(path) + "\" is longer than " +
                     std::to_string(kMaxPasswordSourceBytes) + " bytes");
  }
  return PasswordFromFileBytes(std::string_view(buffer, got));
}

}  // namespace tessor
