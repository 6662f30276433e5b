#pragma once

#include <cstddef>
#include <cstdint>

namespace tessor {

// Random access to a fixed run of bytes: a package file on disk, or bytes in memory for tests
// and fuzzing. The reader never needs more than a bounded window of it at a time.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Fills buffer with count bytes from offset; throws EReadError when they cannot all be read.
  virtual void ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const = 0;
};

}  // namespace tessor
