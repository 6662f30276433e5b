/*
 * Keeps one block that grows to exactly the room asked for and shrinks only in Clear. SetSize and
 * Write call Reserve before changing size or position, so a failed growth leaves both alone.
 */
#include "core/format/MemoryStream.h"

#include <cstring>

#include "core/base/Errors.h"

namespace tessor {

void MemoryStream::Reserve(std::size_t capacity) {
  if (capacity <= m_capacity) {
    return;
  }
  void* grown = ResizeBytes(m_buffer.get(), capacity);
  if (grown == nullptr) {
    throw EStreamError(kStreamGrowthMessage);
  }
  // The old block now belongs to realloc; only hand the new one to the owner.
  (void)m_buffer.release();
  m_buffer.reset(static_cast<std::uint8_t*>(grown));
  m_capacity = capacity;
}

void MemoryStream::SetSize(std::size_t size) {
  Reserve(size);
  m_size = size;
}

void MemoryStream::Write(const void* bytes, std::size_t count) {
  if (count == 0) {
    return;
  }
  const std::size_t end = m_position + count;
  Reserve(end);
  std::memcpy(m_buffer.get() + m_position, bytes, count);
  m_position = end;
  // Overwriting keeps the size: at size 10, three bytes written at position 4 end at 7.
  if (end > m_size) {
    m_size = end;
  }
}

void MemoryStream::Clear() noexcept {
  m_buffer.reset();
  m_capacity = 0;
  m_size = 0;
  m_position = 0;
}

}  // namespace tessor
