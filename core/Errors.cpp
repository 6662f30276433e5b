/*
 * Builds the texts and exceptions for failed file operations, naming the file by its full path and
 * adding the reason. CannotCreateFile and CannotOpenFile return the exception, and the caller
 * throws it.
 */
#include "core/Errors.h"

#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tessor {

std::string FullPathForMessage(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) {
    // Without a usable current folder the path is shown as given, so the original failure still
    // gets reported.
    return path;
  }
  std::string full = absolute.lexically_normal().string();
  // A last segment "." or ".." names the folder itself, which reads without a final separator;
  // a separator the caller wrote at the end stays.
  const std::string_view given = path;
  const bool endsInDots =
      given == "." || given == ".." || given.ends_with("/.") || given.ends_with("/..");
  // For example, /a/b/.. normalises to /a/ and becomes /a; the size test keeps the root / whole.
  if (endsInDots && full.size() > 1 && full.back() == '/') {
    full.pop_back();
  }
  return full;
}

std::string TrimSystemErrorText(std::string text) {
  // The cast matters where char is signed: bytes of UTF-8 text above 127 would be negative there
  // and be trimmed as if they were blanks.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

std::string SystemErrorText(int errorNumber) {
  return errorNumber == 0 ? std::string() : TrimSystemErrorText(std::strerror(errorNumber));
}

EFCreateError CannotCreateFile(const std::string& path, int errorNumber) {
  return CannotCreateFile(path, SystemErrorText(errorNumber));
}

EFCreateError CannotCreateFile(const std::string& path, const std::string& reason) {
  return EFCreateError("Cannot create file \"" + FullPathForMessage(path) + "\". " + reason);
}

EFOpenError CannotOpenFile(const std::string& path, int errorNumber) {
  return EFOpenError("Cannot open file \"" + FullPathForMessage(path) + "\". " +
                     SystemErrorText(errorNumber));
}

std::string ListIndexOutOfBoundsMessage(long long index) {
  return "List index out of bounds (" + std::to_string(index) + ")";
}

}  // namespace tessor
