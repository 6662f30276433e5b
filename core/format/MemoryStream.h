#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/Allocation.h"

namespace tessor {

// A growable byte buffer in one piece, with a size and a read/write position. Holds one
// source file's content and then its compressed form. Growth that cannot be met throws
// EStreamError "Out of memory while expanding memory stream" and leaves the stream as it was.
class MemoryStream {
 public:
  MemoryStream() = default;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  std::uint8_t* Data() noexcept { return m_buffer.get(); }
  const std::uint8_t* Data() const noexcept { return m_buffer.get(); }
  std::size_t Size() const noexcept { return m_size; }
  std::size_t Position() const noexcept { return m_position; }
  void SetPosition(std::size_t position) noexcept { m_position = position; }

  // New bytes past the old size are unspecified; the position is kept.
  void SetSize(std::size_t size);
  // Copies count bytes in at the position, growing the stream as needed, and advances.
  void Write(const void* bytes, std::size_t count);
  // Size 0, position 0, memory released.
  void Clear() noexcept;

 private:
  void Reserve(std::size_t capacity);

  ByteBlock m_buffer;
  std::size_t m_capacity = 0;
  std::size_t m_size = 0;
  std::size_t m_position = 0;
};

}  // namespace tessor
