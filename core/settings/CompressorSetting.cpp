#include "core/settings/CompressorSetting.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "core/base/AbsolutePath.h"
#include "core/base/Errors.h"
#include "core/io/ReadableFile.h"
#include "core/settings/XdgFolder.h"

namespace tessor {
namespace {

// Beside the default password.
constexpr const char* kRelativePath = "/tessor/compressor";
// Longer than any name with its line end: a file that holds more is not a setting.
constexpr std::size_t kLongestSetting = 64;

}  // namespace

std::optional<std::string> CompressorSettingPath(const char* xdgConfigHome, const char* home) {
  const std::optional<std::string> base = XdgBaseFolder(xdgConfigHome, home, ".config");
  return base ? std::optional<std::string>(*base + kRelativePath) : std::nullopt;
}

Compressor ReadCompressorSettingFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return Compressor::kZlib;  // no setting made
  }
  const FileDescriptor file = OpenRegularFileForReading(path, ReadLock::kNone);
  char buffer[kLongestSetting + 1];
  const std::size_t got = ReadFully(file.Get(), buffer, sizeof buffer, path);
  std::string_view text(buffer, got);
  if (text.ends_with("\r\n")) {
    text.remove_suffix(2);
  } else if (text.ends_with('\n')) {
    text.remove_suffix(1);
  }
  const std::optional<Compressor> compressor = CompressorNamed(text);
  if (!compressor || got > kLongestSetting) {
    throw EReadError("The compressor setting \"" + LexicallyAbsolutePath(path) +
                     "\" holds neither " + CompressorNamesJoined("nor"));
  }
  return *compressor;
}

}  // namespace tessor
