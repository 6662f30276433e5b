#include <zlib.h>

#include <string>

#include "core/base/Errors.h"
#include "core/format/PieceDeflater.h"
#include "core/format/ZlibAllocation.h"

namespace tessor {
namespace {

// Deflate's window, a raw stream (no zlib header or Adler-32: the joined stream has its own),
// and the package's memory level and strategy.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;
// Room beyond zlib's bound: a sync flush's empty stored block and the bits before it.
constexpr std::size_t kFlushBytes = 8;

[[noreturn]] void ThrowZlibFailure(int result) {
  if (result == Z_MEM_ERROR) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  throw EStreamError("Compression failed (zlib result " + std::to_string(result) + ")");
}

class ZlibPieceDeflater final : public PieceDeflater {
 public:
  explicit ZlibPieceDeflater(int level) {
    UseZlibAllocation(m_stream);
    const int result = deflateInit2(&m_stream, level, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                                    Z_DEFAULT_STRATEGY);
    if (result != Z_OK) {
      ThrowZlibFailure(result);
    }
  }
  ZlibPieceDeflater(const ZlibPieceDeflater&) = delete;
  ZlibPieceDeflater& operator=(const ZlibPieceDeflater&) = delete;
  ~ZlibPieceDeflater() override { deflateEnd(&m_stream); }

  void Deflate(const SourcePiece& piece, std::vector<std::uint8_t>& output) override {
    deflateReset(&m_stream);
    if (piece.dictionarySize > 0) {
      const int primed = deflateSetDictionary(&m_stream, piece.dictionary,
                                              static_cast<uInt>(piece.dictionarySize));
      if (primed != Z_OK) {
        ThrowZlibFailure(primed);
      }
    }
    // zlib takes a non-const pointer for its input but never writes through it.
    m_stream.next_in = const_cast<Bytef*>(piece.input);
    m_stream.avail_in = static_cast<uInt>(piece.size);
    const int flush = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
    output.resize(ZlibPieceBound(piece.size));
    std::size_t produced = 0;
    for (;;) {
      m_stream.next_out = output.data() + produced;
      m_stream.avail_out = static_cast<uInt>(output.size() - produced);
      const int result = deflate(&m_stream, flush);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
        ThrowZlibFailure(result);
      }
      produced = output.size() - m_stream.avail_out;
      const bool done =
          piece.last ? result == Z_STREAM_END : m_stream.avail_in == 0 && m_stream.avail_out > 0;
      if (done) {
        break;
      }
      output.resize(output.size() + output.size() / 2 + kFlushBytes);  // never, by zlib's bound
    }
    output.resize(produced);
  }

 private:
  z_stream m_stream{};
};

}  // namespace

std::unique_ptr<PieceDeflater> MakeZlibPieceDeflater(int level) {
  return std::make_unique<ZlibPieceDeflater>(level);
}

std::size_t ZlibPieceBound(std::size_t size) noexcept {
  return static_cast<std::size_t>(compressBound(static_cast<uLong>(size))) + kFlushBytes;
}

}  // namespace tessor
