#pragma once

#include <optional>
#include <string>

#include "core/Compressor.h"

namespace tessor {

// The compressor setting: the file "compressor" beside the default password setting, holding
// one of the compressor names (zlib, fast, smallest), optionally followed by LF or CR LF. Both
// front ends read it when they build; nothing writes it. nullopt when neither XDG_CONFIG_HOME
// nor HOME gives an absolute folder.
std::optional<std::string> CompressorSettingPath(const char* xdgConfigHome, const char* home);

// The setting read from CompressorSettingPath of the environment: zlib when there is no file.
// Throws EFOpenError when the file exists but cannot be read, EReadError when it holds anything
// but a compressor's name.
Compressor ReadCompressorSetting();
// The same for a given file path.
Compressor ReadCompressorSettingFile(const std::string& path);

}  // namespace tessor
