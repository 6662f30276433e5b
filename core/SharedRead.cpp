/*
 * Opens a file and takes its shared lock, waiting for neither.
 */
#include "core/SharedRead.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "core/Errors.h"

namespace tessor {

FileDescriptor OpenForSharedReading(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  // A failed open skips flock, so errno still tells why.
  if (!file.IsOpen() || ::flock(file.Get(), LOCK_SH | LOCK_NB) != 0) {
    throw CannotOpenFile(path, errno);
  }
  return file;
}

}  // namespace tessor
