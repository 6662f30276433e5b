/*
 * Turns partial system calls into whole transfers: each loop advances by what one call handled
 * until nothing is left. The writers throw on failure; the reader returns false and leaves the
 * reason in errno. Bytes moved before a failure stay moved, and a count of 0 makes no system call.
 */
#include "core/io/WriteFully.h"

#include <unistd.h>

#include <cerrno>

#include "core/base/Errors.h"

namespace tessor {

namespace {

// A write that stores nothing and says nothing (a 0 from write) leaves errno as it was.
int ErrorOfWrite(ssize_t written) noexcept {
  return written < 0 ? errno : 0;
}

}  // namespace

void WriteFully(int descriptor, const void* bytes, std::size_t count, const std::string& file) {
  const auto* cursor = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    const ssize_t written = ::write(descriptor, cursor, count);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // Zero is a failure too, as retrying a write that stores nothing could loop forever.
    if (written <= 0) {
      throw StreamWriteError(ErrorOfWrite(written), file);
    }
    cursor += written;
    count -= static_cast<std::size_t>(written);
  }
}

void WriteFullyAt(int descriptor, std::uint64_t offset, const void* bytes, std::size_t count,
                  const std::string& file) {
  const auto* cursor = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    const ssize_t written = ::pwrite(descriptor, cursor, count, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      throw StreamWriteError(ErrorOfWrite(written), file);
    }
    cursor += written;
    // With 10 bytes for offset 100 and 4 stored, the next call writes 6 at 104.
    offset += static_cast<std::uint64_t>(written);
    count -= static_cast<std::size_t>(written);
  }
}

bool ReadFullyAt(int descriptor, std::uint64_t offset, void* bytes, std::size_t count) noexcept {
  auto* cursor = static_cast<unsigned char*>(bytes);
  while (count > 0) {
    const ssize_t got = ::pread(descriptor, cursor, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // pread sets no errno at the end of the file, so an old value is cleared lest it pass for the
    // cause.
    if (got == 0) {
      errno = 0;
      return false;
    }
    if (got < 0) {
      return false;
    }
    cursor += got;
    offset += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace tessor
