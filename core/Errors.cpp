#include "core/Errors.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace tessor {

std::string FullPathForMessage(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) {
    return path;
  }
  return absolute.lexically_normal().string();
}

std::string TrimSystemErrorText(std::string text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

std::string SystemErrorText(int errorNumber) {
  return errorNumber == 0 ? std::string() : TrimSystemErrorText(std::strerror(errorNumber));
}

EFCreateError CannotCreateFile(const std::string& path, int errorNumber) {
  return EFCreateError("Cannot create file \"" + FullPathForMessage(path) + "\". " +
                       SystemErrorText(errorNumber));
}

EFOpenError CannotOpenFile(const std::string& path, int errorNumber) {
  return EFOpenError("Cannot open file \"" + FullPathForMessage(path) + "\". " +
                     SystemErrorText(errorNumber));
}

std::string ListIndexOutOfBoundsMessage(long long index) {
  return "List index out of bounds (" + std::to_string(index) + ")";
}

}  // namespace tessor
