#include "core/io/RoomReservation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/Errors.h"

namespace tessor {
namespace {

// What st_blocks counts in, whatever the file system's own block size.
constexpr std::uint64_t kStatBlockBytes = 512;

bool CannotReserve(int error) {
  return error == EOPNOTSUPP || error == ENOSYS || error == EINVAL || error == ENODEV;
}

// Checks the free room against what the file does not own yet. Only a check: another writer
// may take the room before it is used.
void CheckFreeRoom(int descriptor, std::uint64_t size, const std::string& file) {
  struct stat info {};
  struct statvfs room {};
  if (::fstat(descriptor, &info) != 0 || ::fstatvfs(descriptor, &room) != 0) {
    return;  // nothing to go by; the copy itself will tell
  }
  const std::uint64_t owned = static_cast<std::uint64_t>(info.st_blocks) * kStatBlockBytes;
  const std::uint64_t available =
      static_cast<std::uint64_t>(room.f_bavail) * static_cast<std::uint64_t>(room.f_frsize);
  if (size > owned && size - owned > available) {
    throw StreamWriteError(ENOSPC, file);
  }
}

}  // namespace

void ReserveRoomFor(int descriptor, std::uint64_t size, const std::string& file) {
  if (size == 0) {
    return;
  }
#ifdef __linux__
  // Keeping the size leaves the file exactly as it was, also when only part of the room could
  // be had: readers of the previous file see no new length and no zeros.
  int result = 0;
  do {
    result = ::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    return;
  }
  if (const int error = errno; !CannotReserve(error)) {
    // Blocks a partial reservation took past the end are given back; the bytes stay.
    struct stat info {};
    if (::fstat(descriptor, &info) == 0) {
      [[maybe_unused]] const int trimmed = ::ftruncate(descriptor, info.st_size);
    }
    throw StreamWriteError(error, file);
  }
#endif
  CheckFreeRoom(descriptor, size, file);
}

}  // namespace tessor
