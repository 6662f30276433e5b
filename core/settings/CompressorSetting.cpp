#include "core/settings/CompressorSetting.h"

#include <string_view>

#include "core/base/AbsolutePath.h"
#include "core/base/Errors.h"
#include "core/settings/SettingFile.h"
#include "core/settings/XdgFolder.h"

namespace tessor {
namespace {

// Longer than any name with its line end: a file that holds more is not a setting.
constexpr std::size_t kLongestSetting = 64;

}  // namespace

std::optional<std::string> CompressorSettingPath(const char* xdgConfigHome, const char* home) {
  // Beside the default password.
  return PathInXdgFolder(xdgConfigHome, home, ".config", "tessor/compressor");
}

Compressor ReadCompressorSettingFile(const std::string& path) {
  if (NoSettingFileAt(path)) {
    return Compressor::kZlib;
  }
  const std::string bytes = ReadSmallFile(path, kLongestSetting);
  const std::optional<Compressor> compressor = CompressorNamed(WithoutLineEnd(bytes));
  if (!compressor || bytes.size() > kLongestSetting) {
    throw EReadError("The compressor setting \"" + LexicallyAbsolutePath(path) +
                     "\" holds neither " + CompressorNamesJoined("nor"));
  }
  return *compressor;
}

}  // namespace tessor
