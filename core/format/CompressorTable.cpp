#include "core/format/CompressorTable.h"

#include <iterator>
#include <string_view>

#include "core/format/LibdeflateCompressor.h"
#include "core/format/PiecedZlibCompressor.h"
#include "core/format/ZlibStreamCompressor.h"

namespace tessor {
namespace {

// For sources too large to hold whole, zlib's level 6 is about as far from its level 9 as
// libdeflate's 6 is from its 12. The opt-in rows deflate every source in pieces, on every
// worker; the default row keeps its one stream, the package's records byte for byte. The bash
// completion takes the names from these lines (see cli/CMakeLists.txt): one row a line, its name
// first.
constexpr CompressorRow kRows[] = {
    {"zlib", {&kZlibStreamCodec, 9}, {&kZlibStreamCodec, 9}},
    {"fast", {&kLibdeflateCodec, 6}, {&kPiecedZlibCodec, 6}},
    {"smallest", {&kLibdeflateCodec, 12}, {&kPiecedZlibCodec, 9}},
};

static_assert(std::string_view(kRows[Compressor::kZlib.Row()].name) == "zlib");
static_assert(std::string_view(kRows[Compressor::kFast.Row()].name) == "fast");
static_assert(std::string_view(kRows[Compressor::kSmallest.Row()].name) == "smallest");

}  // namespace

std::span<const CompressorRow> CompressorTable::Rows() noexcept {
  return kRows;
}

const CompressorRow& CompressorTable::RowOf(Compressor compressor) noexcept {
  return kRows[compressor.Row()];
}

Compressor CompressorTable::OfRow(std::size_t row) noexcept {
  return Compressor(row < std::size(kRows) ? row : 0, kLargestWholeBufferSource);
}

const CodecChoice& CompressorTable::ChoiceFor(Compressor compressor,
                                              std::uint64_t sourceSize) noexcept {
  const CompressorRow& row = RowOf(compressor);
  return sourceSize <= compressor.LargestWholeSource() ? row.whole : row.streamed;
}

}  // namespace tessor
