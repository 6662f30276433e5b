#include "core/io/WriteFully.h"

#include <unistd.h>

#include <cerrno>

#include "core/base/Errors.h"

namespace tessor {

void WriteFully(int descriptor, const void* bytes, std::size_t count) {
  const auto* cursor = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    const ssize_t written = ::write(descriptor, cursor, count);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      throw EWriteError(kStreamWriteMessage);
    }
    cursor += written;
    count -= static_cast<std::size_t>(written);
  }
}

}  // namespace tessor
