/*
 * Turns file bytes into a password; CR LF is tested first, lest CR stay.
 */
#include "core/PasswordText.h"

namespace tessor {

std::string PasswordFromFileBytes(std::string_view bytes) {
  if (bytes.ends_with("\r\n")) {
    bytes.remove_suffix(2);
  } else if (bytes.ends_with('\n')) {
    bytes.remove_suffix(1);
  }
  return std::string(bytes);
}

}  // namespace tessor
