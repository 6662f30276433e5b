#include "core/records/MemoryRecordSink.h"

namespace tessor {

void MemoryRecordSink::Begin(std::int32_t, std::size_t largestData) {
  // Set aside at once, so that data in pieces does not grow the vector by copies.
  m_bytes.reserve(largestData);
}

void MemoryRecordSink::Append(const std::uint8_t* bytes, std::size_t count) {
  m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

void MemoryRecordSink::End() {
  // What was set aside beyond the record would stay held while it waits.
  if (m_bytes.capacity() - m_bytes.size() > m_bytes.size() / 8) {
    m_bytes.shrink_to_fit();
  }
}

void MemoryRecordSink::Abandon() {
  m_bytes.clear();
}

}  // namespace tessor
