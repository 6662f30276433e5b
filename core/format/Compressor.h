#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessor {

// libdeflate compresses a whole buffer in one call, so the source and its output are held
// together. By default a source larger than this (whose two buffers could pass the build's
// 256 MiB of work ahead) is deflated by streaming zlib instead. A build may choose another limit
// (BuildResources); the limit is part of the compressor, so that a source's record depends on
// its bytes and the compressor alone.
inline constexpr std::uint64_t kLargestWholeBufferSource = std::uint64_t{120} << 20;

// How a build turns sources into records: a row of the compressor table (CompressorTable.h)
// with the largest source it holds whole. Every choice writes standard zlib streams (a valid
// header and Adler-32), which any zlib inflates; the package does not say which one made them.
class Compressor {
 public:
  static const Compressor kZlib;      // zlib level 9, the package's own records, byte for byte
  static const Compressor kFast;      // libdeflate level 6: many times faster, a little larger
  static const Compressor kSmallest;  // libdeflate level 12: smaller, about as slow as zlib 9

  // The same row, holding sources whole up to largestWholeSource bytes.
  constexpr Compressor WithLargestWholeSource(std::uint64_t largestWholeSource) const noexcept {
    return Compressor(m_row, largestWholeSource);
  }
  constexpr std::size_t Row() const noexcept { return m_row; }
  constexpr std::uint64_t LargestWholeSource() const noexcept { return m_largestWholeSource; }

  // The same records: the same row, and the same limit unless the row holds no source whole.
  bool operator==(const Compressor& other) const noexcept;

 private:
  friend class CompressorTable;
  constexpr Compressor(std::size_t row, std::uint64_t largestWholeSource) noexcept
      : m_row(row), m_largestWholeSource(largestWholeSource) {}

  std::size_t m_row;
  std::uint64_t m_largestWholeSource;
};

// The table's first rows, in its order (CompressorTable.cpp checks it).
inline constexpr Compressor Compressor::kZlib{0, kLargestWholeBufferSource};
inline constexpr Compressor Compressor::kFast{1, kLargestWholeBufferSource};
inline constexpr Compressor Compressor::kSmallest{2, kLargestWholeBufferSource};

// "zlib", "fast", "smallest": the names the command line and the setting file use.
const char* CompressorName(Compressor compressor) noexcept;
// The compressor of that name, with the default limit; nullopt for any other text.
std::optional<Compressor> CompressorNamed(std::string_view name) noexcept;
// Every compressor's name in the table's order, as a sentence lists them: "zlib, fast or
// smallest" with lastJoin "or".
std::string CompressorNamesJoined(std::string_view lastJoin);

// How one source is compressed: by which library, at which level. Decided by the compressor
// and the source's size alone, so that every build of the same bytes makes the same record.
struct CompressionMethod {
  bool wholeBuffer = false;  // libdeflate over the whole source; otherwise zlib in pieces
  int level = 9;

  bool operator==(const CompressionMethod&) const = default;
};
CompressionMethod MethodFor(Compressor compressor, std::uint64_t sourceSize) noexcept;

// What the records of a compressor depend on besides their sources: its name, the versions of
// the libraries it uses and, where it holds sources whole, up to which size. Another version or
// limit may compress the same bytes differently, so a record is reused only under the same text.
std::string CompressorVersionText(Compressor compressor);
// The compressor whose CompressorVersionText is text; nullopt for any other.
std::optional<Compressor> CompressorOfVersionText(std::string_view text);

// The most bytes a record of a source of that size can take under the compressor.
std::size_t LargestRecordFor(std::uint64_t sourceSize, Compressor compressor) noexcept;
// The most memory the pieces of such a source in flight take beside the record and any source
// held whole: their input and deflate data. 0 where the compressor makes one stream.
std::size_t LargestPiecesInFlightFor(std::uint64_t sourceSize, Compressor compressor) noexcept;

}  // namespace tessor
