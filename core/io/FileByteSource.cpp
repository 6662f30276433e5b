/*
 * Reads any range of a regular file by position, through one descriptor opened at construction.
 * The size is measured on that descriptor, so it belongs to the file being read even if the path
 * is later pointed elsewhere.
 */
#include "core/io/FileByteSource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/Errors.h"
#include "core/io/ReadableFile.h"

namespace tessor {

FileByteSource::FileByteSource(const std::string& path)
    : m_file(OpenRegularFileForReading(path, ReadLock::kNone)), m_path(path) {
  struct stat info {};
  if (::fstat(m_file.Get(), &info) != 0) {
    throw CannotOpenFile(path, errno);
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
    if (got <= 0) {
      // 0: the file was cut since it was opened, which the system does not call an error.
      throw StreamReadError(got < 0 ? errno : 0, m_path);
    }
    // pread may return less than asked: with 100 wanted and 60 got, the next call asks for 40 at
    // offset + 60.
    done += static_cast<std::size_t>(got);
  }
}

}  // namespace tessor
