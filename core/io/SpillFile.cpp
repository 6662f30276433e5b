#include "core/io/SpillFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/base/Errors.h"

namespace tessor {
namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int MakeUnnamedFile(const std::string& packagePath) {
  const std::string folder = FolderOf(packagePath);
  const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (unnamed >= 0) {
    return unnamed;
  }
  // A file system without unnamed files: a name for an instant, hidden, then none.
  std::string name = folder + "/." + NameOf(packagePath) + ".spill-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int named = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (named < 0) {
    throw CannotCreateFile(name, errno);
  }
  ::unlink(buffer.data());
  return named;
}

}  // namespace

SpillFile::SpillFile(const std::string& packagePath) : m_file(MakeUnnamedFile(packagePath)) {}

void SpillFile::WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t done = ::pwrite(m_file.Get(), bytes, count, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) {
      continue;
    }
    if (done <= 0) {
      throw EWriteError(kStreamWriteMessage);
    }
    bytes += done;
    offset += static_cast<std::uint64_t>(done);
    count -= static_cast<std::size_t>(done);
  }
}

bool SpillFile::ReadAt(std::uint64_t offset, std::uint8_t* bytes,
                       std::size_t count) const noexcept {
  while (count > 0) {
    const ssize_t got = ::pread(m_file.Get(), bytes, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    bytes += got;
    offset += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

void SpillFile::Release(std::uint64_t offset, std::size_t count) noexcept {
  // Best effort: a file system that cannot punch holes keeps the room until the file closes.
  (void)::fallocate(m_file.Get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                    static_cast<off_t>(offset), static_cast<off_t>(count));
}

}  // namespace tessor
