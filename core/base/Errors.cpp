/*
 * Builds the catalogue's exceptions with their texts, turning an errno into words where the
 * message carries them. Create and open failures name the full path and spell out the cause; read
 * and write failures keep a fixed message and carry errno and file as fields.
 */
#include "core/base/Errors.h"

#include <cstring>
#include <system_error>

#include "core/base/AbsolutePath.h"

namespace tessor {

std::string TrimSystemErrorText(std::string text) {
  // The cast keeps UTF-8 bytes of 0x80 and above from counting as negative, and so as blanks,
  // where char is signed.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

std::string SystemErrorText(int errorNumber) {
  // Zero means the system reported nothing, yet strerror would still give a text for it.
  return errorNumber == 0 ? std::string() : TrimSystemErrorText(std::strerror(errorNumber));
}

EFCreateError CannotCreateFile(const std::string& path, int errorNumber) {
  return CannotCreateFile(path, SystemErrorText(errorNumber));
}

EFCreateError CannotCreateFile(const std::string& path, const std::string& reason) {
  return EFCreateError("Cannot create file \"" + LexicallyAbsolutePath(path) + "\". " + reason);
}

EFOpenError CannotOpenFile(const std::string& path, int errorNumber) {
  return EFOpenError("Cannot open file \"" + LexicallyAbsolutePath(path) + "\". " +
                     SystemErrorText(errorNumber));
}

EReadError StreamReadError(int errorNumber, const std::string& file) {
  return EReadError(kStreamReadMessage, errorNumber, file);
}

EWriteError StreamWriteError(int errorNumber, const std::string& file) {
  return EWriteError(kStreamWriteMessage, errorNumber, file);
}

std::string ListIndexOutOfBoundsMessage(long long index) {
  return "List index out of bounds (" + std::to_string(index) + ")";
}

}  // namespace tessor
