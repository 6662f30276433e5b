/*
 * Tells whether a source is there, and loads one whole into a MemoryStream sized from fstat before
 * the reading starts.
 */
#include "core/SourceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "core/Errors.h"
#include "core/SharedRead.h"

namespace tessor {
bool SourceFileExists(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links: a link to a folder counts as a folder, a dangling one as missing.
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void ReadSourceFile(const std::string& path, MemoryStream& stream) {
  const FileDescriptor file = OpenForSharedReading(path);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    throw CannotOpenFile(path, errno);
  }
  // The package stores sizes as signed 32-bit fields: a larger source cannot be held.
  if (info.st_size < 0 || info.st_size > std::numeric_limits<std::int32_t>::max()) {
    throw EStreamError(kStreamGrowthMessage);
  }
  const auto length = static_cast<std::size_t>(info.st_size);
  stream.Clear();
  stream.SetSize(length);

  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::read(file.Get(), stream.Data() + done, length - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Zero means the file ended before length, as when it shrank after fstat; bytes appended since
    // then are not read.
    if (got <= 0) {
      throw EReadError(kStreamReadMessage);
    }
    done += static_cast<std::size_t>(got);
  }
  stream.SetPosition(0);
}

}  // namespace tessor
