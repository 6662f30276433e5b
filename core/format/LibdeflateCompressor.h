#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/base/Allocation.h"
#include "core/format/RecordCompressor.h"

namespace tessor {

class WholeBufferDeflater;

// libdeflate, which takes the whole source in one call: the source is held whole and
// compressed at Finish, and only then is there output.
class LibdeflateCompressor final : public RecordCompressor {
 public:
  // libdeflate's own compressor is had at the first entry.
  explicit LibdeflateCompressor(int level);
  LibdeflateCompressor(const LibdeflateCompressor&) = delete;
  LibdeflateCompressor& operator=(const LibdeflateCompressor&) = delete;
  ~LibdeflateCompressor() override;

  std::uint8_t* Begin(std::uint64_t sourceSize) override;
  void Take(const std::uint8_t* input, std::size_t size, CompressedOutput& output) override;
  void Finish(CompressedOutput& output) override;
  std::uint64_t Produced() const noexcept override { return m_produced; }

 private:
  const int m_level;
  std::unique_ptr<WholeBufferDeflater> m_deflater;
  // The source held whole and its compressed stream. Kept from entry to entry while they are
  // small, so that a run of sources needs no fresh memory (each page of it would be a fault);
  // a larger one is released as soon as its entry is compressed.
  ByteBlock m_input;
  std::size_t m_inputRoom = 0;
  ByteBlock m_output;
  std::size_t m_outputRoom = 0;
  std::size_t m_size = 0;
  std::size_t m_taken = 0;
  std::uint64_t m_produced = 0;
};

// libdeflate over a whole source, for the compressor table.
extern const RecordCodec kLibdeflateCodec;

}  // namespace tessor
