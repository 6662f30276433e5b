#pragma once

#include <string>

#include "core/base/FileDescriptor.h"
#include "core/io/ByteSource.h"

namespace tessor {

// A regular file opened for reading. Its size is taken once at opening: a file that another
// program shortens meanwhile gives EReadError on the bytes that went away, never a wrong read.
class FileByteSource : public ByteSource {
 public:
  // Throws EFOpenError naming the path when it cannot be opened or is not a regular file.
  explicit FileByteSource(const std::string& path);

  std::uint64_t Size() const override { return m_size; }
  void ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const override;

 private:
  FileDescriptor m_file;
  std::uint64_t m_size = 0;
  std::string m_path;  // for messages
};

}  // namespace tessor
