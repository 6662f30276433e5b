#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/base/Allocation.h"
#include "core/format/PieceRun.h"
#include "core/format/PieceWorkers.h"
#include "core/format/RecordCompressor.h"

namespace tessor {

// libdeflate, over a source held whole: at Finish it is deflated in pieces of
// kCompressionPieceBytes, each on its own (libdeflate primes no window), on every worker, and
// the pieces joined into one zlib stream; only then is there output. No one call of libdeflate
// takes more than a piece, so a stop between pieces is heard within a fraction of a second.
class LibdeflateCompressor final : public RecordCompressor {
 public:
  // libdeflate's own compressor is had at the first entry. workers: nullptr, every piece is
  // deflated on the calling thread.
  LibdeflateCompressor(int level, PieceWorkers* workers);
  LibdeflateCompressor(const LibdeflateCompressor&) = delete;
  LibdeflateCompressor& operator=(const LibdeflateCompressor&) = delete;
  ~LibdeflateCompressor() override;

  std::uint8_t* Begin(std::uint64_t sourceSize) override;
  void Take(const std::uint8_t* input, std::size_t size, CompressedOutput& output) override;
  void Finish(CompressedOutput& output, const std::function<void()>& betweenPieces) override;
  using RecordCompressor::Finish;
  std::uint64_t Produced() const noexcept override { return m_produced; }

 private:
  // Deflates the source held whole in pieces into m_output; gives the stream's length.
  std::size_t DeflateInPieces(const std::function<void()>& betweenPieces);

  const int m_level;
  PieceWorkspace m_workspace;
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
  // Last, so that it is gone, and no worker reads the source, before the buffers are.
  PieceRun m_run;
};

// libdeflate over a whole source, for the compressor table.
extern const RecordCodec kLibdeflateCodec;

}  // namespace tessor
