#include "core/io/SpillFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/base/Errors.h"
#include "core/io/PathParts.h"
#include "core/io/WriteFully.h"

namespace tessor {
namespace {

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
  WriteFullyAt(m_file.Get(), offset, bytes, count);
}

bool SpillFile::ReadAt(std::uint64_t offset, std::uint8_t* bytes,
                       std::size_t count) const noexcept {
  return ReadFullyAt(m_file.Get(), offset, bytes, count);
}

void SpillFile::Release(std::uint64_t offset, std::size_t count) noexcept {
  // Best effort: a file system that cannot punch holes keeps the room until the file closes.
  (void)::fallocate(m_file.Get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                    static_cast<off_t>(offset), static_cast<off_t>(count));
}

}  // namespace tessor
