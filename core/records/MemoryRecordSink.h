#pragma once

#include <cstdint>
#include <vector>

#include "core/base/Allocation.h"
#include "core/records/RecordSink.h"

namespace tessor {

// A record's entry data kept in memory until its step writes it.
using RecordBytes = std::vector<std::uint8_t, LargePageAllocator<std::uint8_t>>;

// Records made into memory, ahead of their step: the entry data goes into bytes, which holds
// little more than the record once it ends.
class MemoryRecordSink final : public RecordSink {
 public:
  explicit MemoryRecordSink(RecordBytes& bytes) : m_bytes(bytes) {}

  void Begin(std::int32_t uncompressedSize, std::size_t largestData) override;
  void Append(const std::uint8_t* bytes, std::size_t count) override;
  void End() override;
  void Abandon() override;

 private:
  RecordBytes& m_bytes;
};

}  // namespace tessor
