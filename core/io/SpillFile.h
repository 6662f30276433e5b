#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/FileDescriptor.h"

namespace tessor {

// Room on disk for records made ahead that wait for their step while the memory they may hold
// is full. The file lies in the package's folder (the disk that is about to take these bytes
// anyway, where a small /tmp in memory may not have room) and has no name there: it is made
// unnamed where the file system can (O_TMPFILE), otherwise its name is removed the moment it is
// made, so no way out of the program, a kill included, leaves it behind.
//
// Writes and reads at offsets the caller hands out, so several threads may use it at once.
class SpillFile {
 public:
  // Makes the file beside packagePath. Throws EFCreateError when no file can be made there.
  explicit SpillFile(const std::string& packagePath);

  // Writes count bytes at offset. Throws EWriteError when fewer are stored (a full disk).
  void WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);
  // Reads count bytes written at offset; false when they cannot all be read.
  bool ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) const noexcept;
  // Gives the disk room of bytes read back to the file system, where it can; the file's size
  // stays, so offsets handed out later are unaffected.
  void Release(std::uint64_t offset, std::size_t count) noexcept;

 private:
  FileDescriptor m_file;
  std::string m_name;  // where it would be, had it a name: for messages
};

}  // namespace tessor
