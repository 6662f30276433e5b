#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/format/PieceRun.h"
#include "core/format/PieceWorkers.h"
#include "core/format/RecordCompressor.h"

namespace tessor {

// zlib in pieces of kCompressionPieceBytes, each primed with the 32 KiB before it and flushed to
// a byte boundary, joined into one zlib stream: the stream of a source too large to hold whole,
// its pieces deflated on every worker, the same bytes for any number of them.
class PiecedZlibCompressor final : public RecordCompressor {
 public:
  // workers: nullptr, every piece is deflated on the calling thread.
  PiecedZlibCompressor(int level, PieceWorkers* workers);
  PiecedZlibCompressor(const PiecedZlibCompressor&) = delete;
  PiecedZlibCompressor& operator=(const PiecedZlibCompressor&) = delete;
  ~PiecedZlibCompressor() override;

  std::uint8_t* Begin(std::uint64_t sourceSize) override;
  void Take(const std::uint8_t* input, std::size_t size, CompressedOutput& output) override;
  void Finish(CompressedOutput& output, const std::function<void()>& betweenPieces) override;
  using RecordCompressor::Finish;
  std::uint64_t Produced() const noexcept override { return m_produced; }

 private:
  // Hands the piece filled so far to the run, primed with the bytes before it.
  void HandIn(bool last, CompressedOutput& output);
  PieceRun::Deliver DeliverTo(CompressedOutput& output);

  const int m_level;
  PieceWorkspace m_workspace;  // before the run, which uses it until it is gone
  PieceRun m_run;
  // The piece being filled, after the bytes that prime it (the end of the piece before).
  std::vector<std::uint8_t> m_filling;
  std::size_t m_dictionarySize = 0;
  std::uint32_t m_adler = 0;
  std::uint64_t m_produced = 0;
};

// The pieced zlib stream, for the compressor table.
extern const RecordCodec kPiecedZlibCodec;

}  // namespace tessor
