#include <libdeflate.h>
#include <zlib.h>

#include <array>

#include "core/base/Errors.h"
#include "core/format/PieceDeflater.h"
#include "core/format/ZlibAllocation.h"

namespace tessor {
namespace {

// An empty stored block's length and its complement, after its header and the bits that bring
// it to a byte boundary.
constexpr std::array<std::uint8_t, 4> kEmptyStoredLength{0x00, 0x00, 0xff, 0xff};
// What a piece's end may add: a byte for a stored block's header bits, and its length.
constexpr std::size_t kOpenEndBytes = 1 + kEmptyStoredLength.size();

class LibdeflatePieceDeflater final : public PieceDeflater {
 public:
  explicit LibdeflatePieceDeflater(int level)
      : m_compressor(libdeflate_alloc_compressor(level)), m_junk(kJunkBytes) {
    if (m_compressor == nullptr) {
      throw EOutOfMemory(kOutOfMemoryMessage);
    }
    UseZlibAllocation(m_scan);
    if (inflateInit2(&m_scan, -15) != Z_OK) {
      libdeflate_free_compressor(m_compressor);
      throw EOutOfMemory(kOutOfMemoryMessage);
    }
  }
  LibdeflatePieceDeflater(const LibdeflatePieceDeflater&) = delete;
  LibdeflatePieceDeflater& operator=(const LibdeflatePieceDeflater&) = delete;
  ~LibdeflatePieceDeflater() override {
    inflateEnd(&m_scan);
    libdeflate_free_compressor(m_compressor);
  }

  void Deflate(const SourcePiece& piece, std::vector<std::uint8_t>& output) override {
    output.resize(LibdeflatePieceBound(piece.size));
    const std::size_t produced = libdeflate_deflate_compress(
        m_compressor, piece.input, piece.size, output.data(), output.size() - kOpenEndBytes);
    if (produced == 0) {
      throw EStreamError("Compression failed (the output did not fit its buffer)");
    }
    output.resize(produced);
    if (!piece.last) {
      LeaveOpen(output);
    }
  }

 private:
  static constexpr std::size_t kJunkBytes = std::size_t{64} << 10;

  // Walks the deflate data block by block with zlib's inflate, as zlib's own gzjoin example
  // does, clears the final block's last-block bit and ends the data on a byte boundary with an
  // empty stored block that is not the last either.
  void LeaveOpen(std::vector<std::uint8_t>& data) {
    inflateReset(&m_scan);
    m_scan.next_in = data.data();
    m_scan.avail_in = static_cast<uInt>(data.size());
    std::size_t headerByte = 0;
    unsigned headerBit = 1;
    unsigned unusedBits = 0;
    for (;;) {
      m_scan.next_out = m_junk.data();
      m_scan.avail_out = static_cast<uInt>(m_junk.size());
      const int result = inflate(&m_scan, Z_BLOCK);
      if (result != Z_OK && result != Z_BUF_ERROR) {
        throw EStreamError("Compression failed (a piece's deflate data did not read back)");
      }
      if (result == Z_BUF_ERROR && m_scan.avail_in == 0 && m_scan.avail_out > 0) {
        throw EStreamError("Compression failed (a piece's deflate data ended early)");
      }
      if ((m_scan.data_type & 128) == 0) {
        continue;  // the output room ran out inside a block
      }
      const auto used = static_cast<std::size_t>(m_scan.next_in - data.data());
      unusedBits = static_cast<unsigned>(m_scan.data_type & 7);
      if ((m_scan.data_type & 64) != 0) {
        data.resize(used);  // the final block ended here
        break;
      }
      // The next block's header starts at the first unused bit.
      if (unusedBits != 0) {
        headerByte = used - 1;
        headerBit = 0x100u >> unusedBits;
      } else {
        headerByte = used;
        headerBit = 1;
      }
    }
    data[headerByte] = static_cast<std::uint8_t>(data[headerByte] & ~headerBit);
    // The padding bits after the final block become the stored block's header (three zero
    // bits: not last, stored) where they are enough, else one more byte holds it.
    data.back() = static_cast<std::uint8_t>(data.back() & ((0x100u >> unusedBits) - 1));
    if (unusedBits < 3) {
      data.push_back(0);
    }
    data.insert(data.end(), kEmptyStoredLength.begin(), kEmptyStoredLength.end());
  }

  libdeflate_compressor* m_compressor;
  z_stream m_scan{};
  std::vector<std::uint8_t> m_junk;
};

}  // namespace

std::unique_ptr<PieceDeflater> MakeLibdeflatePieceDeflater(int level) {
  return std::make_unique<LibdeflatePieceDeflater>(level);
}

std::size_t LibdeflatePieceBound(std::size_t size) noexcept {
  return libdeflate_deflate_compress_bound(nullptr, size) + kOpenEndBytes;
}

}  // namespace tessor
