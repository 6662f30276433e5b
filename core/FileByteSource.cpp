/*
 * Reads a regular file at given offsets; pread moves no shared file position, so one ReadAt does
 * not disturb another.
 */
#include "core/FileByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/Errors.h"

namespace tessor {

FileByteSource::FileByteSource(const std::string& path)
    // O_NONBLOCK: a FIFO given as a package must be refused below, not waited on.
    : m_file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
  if (!m_file.IsOpen()) {
    throw CannotOpenFile(path, errno);
  }
  struct stat info {};
  // Asking the open descriptor, not the path, checks the very file that ReadAt will read, even if
  // the path is renamed meanwhile.
  if (::fstat(m_file.Get(), &info) != 0) {
    throw CannotOpenFile(path, errno);
  }
  if (!S_ISREG(info.st_mode)) {
    throw CannotOpenFile(path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  }
  m_size = static_cast<std::uint64_t>(info.st_size);
}

void FileByteSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got =
        ::pread(m_file.Get(), bytes + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Zero means the file ended before count bytes were in, so a read past the end throws instead
    // of returning short.
    if (got <= 0) {
      throw EReadError(kStreamReadMessage);
    }
    done += static_cast<std::size_t>(got);
  }
}

}  // namespace tessor
