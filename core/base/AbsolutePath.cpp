#include "core/base/AbsolutePath.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace tessor {

std::string LexicallyAbsolutePath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) {
    return path;
  }
  std::string full = absolute.lexically_normal().string();
  // A last segment "." or ".." names the folder itself, which reads without a final separator;
  // a separator the caller wrote at the end stays.
  const std::string_view given = path;
  const bool endsInDots =
      given == "." || given == ".." || given.ends_with("/.") || given.ends_with("/..");
  if (endsInDots && full.size() > 1 && full.back() == '/') {
    full.pop_back();
  }
  return full;
}

}  // namespace tessor
