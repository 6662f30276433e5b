#pragma once

#include <optional>
#include <string>

#include "core/format/Compressor.h"

namespace tessor {

// The compressor setting: the file "compressor" beside the default password setting, holding
// one of the compressor names (CompressorNamed), optionally followed by LF or CR LF. Both
// front ends read it when they build; nothing writes it. nullopt when neither XDG_CONFIG_HOME
// nor HOME gives an absolute folder.
std::optional<std::string> CompressorSettingPath(const char* xdgConfigHome, const char* home);

// The setting in the file at path: zlib when there is no file. Throws EFOpenError when the file
// exists but cannot be read, EReadError when it holds anything but a compressor's name.
Compressor ReadCompressorSettingFile(const std::string& path);

}  // namespace tessor
