#include "SourceFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "Errors.h"

namespace tessor {
namespace {

// Closes the source on every path out of ReadSourceFile.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (m_descriptor >= 0) {
      ::close(m_descriptor);
    }
  }
  int Get() const noexcept { return m_descriptor; }

 private:
  int m_descriptor;
};

}  // namespace

bool SourceFileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void ReadSourceFile(const std::string& path, MemoryStream& stream) {
  // O_NONBLOCK: a FIFO in the list must not hang the build waiting for a writer.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) {
    throw CannotOpenFile(path, errno);
  }
  if (::flock(file.Get(), LOCK_SH | LOCK_NB) != 0) {
    throw CannotOpenFile(path, errno);
  }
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
    if (got <= 0) {
      throw EReadError(kStreamReadMessage);
    }
    done += static_cast<std::size_t>(got);
  }
  stream.SetPosition(0);
}

}  // namespace tessor
