#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessor {

// The folder an XDG base-directory variable stands for: its value when that is an absolute
// path, else home followed by belowHome (".cache", ".config", ".local/share") when home is
// absolute; nullopt when neither is. A relative value is ignored, as the XDG base-directory
// convention asks.
std::optional<std::string> XdgBaseFolder(const char* xdgValue, const char* home,
                                         std::string_view belowHome);

}  // namespace tessor
