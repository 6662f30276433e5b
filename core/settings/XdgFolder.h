#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessor {

// The path of name inside the folder an XDG base-directory variable stands for: that folder is
// the variable's value when it is an absolute path, else home followed by belowHome (".cache",
// ".config", ".local/share") when home is absolute. A relative or empty value is ignored, as the
// XDG base-directory convention asks. nullopt when neither gives an absolute folder. name is
// appended after a separator as it is, so a final separator in it stays.
std::optional<std::string> PathInXdgFolder(const char* xdgValue, const char* home,
                                           std::string_view belowHome, std::string_view name);

}  // namespace tessor
