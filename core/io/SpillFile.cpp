/*
 * Spills bytes into one nameless file through positional calls, which share no file position, so
 * writers and readers of separate ranges need no lock here.
 */
#include "core/io/SpillFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/Errors.h"
#include "core/io/NamelessFile.h"
#include "core/io/PathParts.h"
#include "core/io/WriteFully.h"

namespace tessor {
namespace {

std::string SpillFileName(const std::string& packagePath) {
  return FolderOf(packagePath) + "/." + NameOf(packagePath) + ".spill";
}

int MakeSpillFile(const std::string& packagePath) {
  const int file = OpenNamelessFile(FolderOf(packagePath), NameOf(packagePath) + ".spill");
  if (file < 0) {
    throw CannotCreateFile(SpillFileName(packagePath), errno);
  }
  return file;
}

}  // namespace

// m_file is declared before m_name, so the file is made first, and a failure there has to build
// the name for its message itself.
SpillFile::SpillFile(const std::string& packagePath)
    : m_file(MakeSpillFile(packagePath)), m_name(SpillFileName(packagePath)) {}

void SpillFile::WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
  WriteFullyAt(m_file.Get(), offset, bytes, count, m_name);
}

bool SpillFile::ReadAt(std::uint64_t offset, std::uint8_t* bytes,
                       std::size_t count) const noexcept {
  return ReadFullyAt(m_file.Get(), offset, bytes, count);
}

// A punched range still lies inside the unchanged size, so ReadAt there returns true but yields
// zeros; release only after the last read.
void SpillFile::Release(std::uint64_t offset, std::size_t count) noexcept {
  // Best effort: a file system that cannot punch holes keeps the room until the file closes.
  (void)::fallocate(m_file.Get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                    static_cast<off_t>(offset), static_cast<off_t>(count));
}

}  // namespace tessor
