#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tessor {

// One piece of a source on its way to deflate data that joins the pieces before and after it
// into one stream.
struct SourcePiece {
  const std::uint8_t* input = nullptr;
  std::size_t size = 0;
  // The bytes just before the piece, for a deflater that primes its window with them.
  const std::uint8_t* dictionary = nullptr;
  std::size_t dictionarySize = 0;
  // The source's last piece ends the stream; any other ends on a byte boundary with its final
  // block left open, so that the next piece's deflate data follows it directly.
  bool last = false;
};

// Deflates pieces at one level, keeping its working state from piece to piece. One thread's.
class PieceDeflater {
 public:
  virtual ~PieceDeflater() = default;
  // Raw deflate data (RFC 1951) of the piece into output, replacing what it held. Throws
  // EOutOfMemory, or EStreamError when the library fails otherwise.
  virtual void Deflate(const SourcePiece& piece, std::vector<std::uint8_t>& output) = 0;
};

// Makes a deflater at a level; throws EOutOfMemory when its working memory cannot be had.
using PieceDeflaterMaker = std::unique_ptr<PieceDeflater> (*)(int level);

// zlib primed with the piece's dictionary, the last piece finished, every other one flushed to
// a byte boundary (Z_SYNC_FLUSH).
std::unique_ptr<PieceDeflater> MakeZlibPieceDeflater(int level);
// libdeflate, which takes no dictionary: every piece deflated on its own; one that is not the
// last gets its final-block bit cleared and an empty stored block after it, to end on a byte
// boundary with the stream still open.
std::unique_ptr<PieceDeflater> MakeLibdeflatePieceDeflater(int level);

// The most deflate data each deflater gives for a piece of size bytes.
std::size_t ZlibPieceBound(std::size_t size) noexcept;
std::size_t LibdeflatePieceBound(std::size_t size) noexcept;

}  // namespace tessor
