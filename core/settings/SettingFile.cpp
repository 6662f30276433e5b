/*
 * Checks for, reads and trims the small text files behind settings and passwords.
 */
#include "core/settings/SettingFile.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/io/ReadableFile.h"

namespace tessor {

bool NoSettingFileAt(const std::string& path) {
  struct stat info {};
  // errno means something only once stat has failed, so that test comes first.
  return ::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::string ReadSmallFile(const std::string& path, std::size_t maxBytes) {
  const FileDescriptor file = OpenRegularFileForReading(path, ReadLock::kNone);
  std::string bytes(maxBytes + 1, '\0');
  bytes.resize(ReadFully(file.Get(), bytes.data(), bytes.size(), path));
  return bytes;
}

std::string_view WithoutLineEnd(std::string_view text) {
  // CR LF must be tried before LF: such text ends with LF too, and the other branch would leave
  // the CR behind.
  if (text.ends_with("\r\n")) {
    text.remove_suffix(2);
  } else if (text.ends_with('\n')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace tessor
