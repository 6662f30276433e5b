#pragma once

#include <cstring>
#include <string_view>

#include "core/base/Errors.h"
#include "core/io/ByteSource.h"

namespace tessor {

// Bytes the caller keeps alive for as long as this source is used.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : m_bytes(bytes) {}

  std::uint64_t Size() const override { return m_bytes.size(); }
  void ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const override {
    if (offset > m_bytes.size() || count > m_bytes.size() - offset) {
      throw EReadError(kStreamReadMessage);
    }
    if (count > 0) {
      std::memcpy(buffer, m_bytes.data() + offset, count);
    }
  }

 private:
  std::string_view m_bytes;
};

}  // namespace tessor
