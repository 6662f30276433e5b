#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tessor {

// The password box holds at most this many characters, so the default is cut to fit it.
inline constexpr std::size_t kMaxPasswordLength = 32;

// tessor/default-password under $XDG_CONFIG_HOME, or under $HOME/.config when that is unset,
// empty or relative (such a value is ignored, as the base directory convention asks); nullopt
// when neither gives an absolute folder.
std::optional<std::string> DefaultPasswordPath(const char* xdgConfigHome, const char* home);

// The default password setting kept in the file at path (see DefaultPasswordPath): the file's
// text without one trailing LF or CR LF, cut after kMaxPasswordLength UTF-8 characters; empty when
// the file does not exist. Throws EFOpenError when it exists but cannot be read. Nothing writes it.
std::string ReadDefaultPasswordFile(const std::string& path);

}  // namespace tessor
