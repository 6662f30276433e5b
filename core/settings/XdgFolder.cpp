#include "core/settings/XdgFolder.h"

namespace tessor {
namespace {

bool IsAbsoluteFolder(const char* value) {
  return value != nullptr && value[0] == '/';
}

}  // namespace

std::optional<std::string> XdgBaseFolder(const char* xdgValue, const char* home,
                                         std::string_view belowHome) {
  if (IsAbsoluteFolder(xdgValue)) {
    return std::string(xdgValue);
  }
  if (IsAbsoluteFolder(home)) {
    return std::string(home) + "/" + std::string(belowHome);
  }
  return std::nullopt;
}

}  // namespace tessor
