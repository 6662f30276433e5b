/*
 * Builds a path below a base folder taken from two candidate values, the XDG one winning over
 * home.
 */
#include "core/settings/XdgFolder.h"

namespace tessor {
namespace {

bool IsAbsoluteFolder(const char* value) {
  // Null is ruled out before the first character is read; an empty string fails on its terminator.
  return value != nullptr && value[0] == '/';
}

std::optional<std::string> XdgBaseFolder(const char* xdgValue, const char* home,
                                         std::string_view belowHome) {
  if (IsAbsoluteFolder(xdgValue)) {
    return std::string(xdgValue);
  }
  if (IsAbsoluteFolder(home)) {
    // With home "/h" and belowHome ".config" this gives "/h/.config"; the XDG value above gets no
    // such suffix.
    return std::string(home) + "/" + std::string(belowHome);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PathInXdgFolder(const char* xdgValue, const char* home,
                                           std::string_view belowHome, std::string_view name) {
  std::optional<std::string> path = XdgBaseFolder(xdgValue, home, belowHome);
  if (path) {
    *path += '/';
    *path += name;
  }
  return path;
}

}  // namespace tessor
