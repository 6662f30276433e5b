#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessor {

// How a build turns sources into records. Every choice writes standard zlib streams (a valid
// header and Adler-32), which any zlib inflates; the package does not say which one made them.
enum class Compressor {
  kZlib,      // zlib level 9, the package's own records, byte for byte
  kFast,      // libdeflate level 6: many times faster, a little larger
  kSmallest,  // libdeflate level 12: smaller, about as slow as zlib level 9
};

// "zlib", "fast", "smallest": the names the command line and the setting file use.
const char* CompressorName(Compressor compressor) noexcept;
// The compressor of that name; nullopt for any other text.
std::optional<Compressor> CompressorNamed(std::string_view name) noexcept;

// libdeflate compresses a whole buffer in one call, so the source and its output are held
// together. A source larger than this (whose two buffers could pass the build's 256 MiB of work
// ahead) is deflated by streaming zlib instead. The limit is a constant, never a setting, so
// that a source's record depends on its bytes and the compressor alone.
inline constexpr std::uint64_t kLargestWholeBufferSource = std::uint64_t{120} << 20;

// How one source is compressed: by which library, at which level. Decided by the compressor
// and the source's size alone, so that every build of the same bytes makes the same record.
struct CompressionMethod {
  bool wholeBuffer = false;  // libdeflate over the whole source; otherwise zlib in pieces
  int level = 9;

  bool operator==(const CompressionMethod&) const = default;
};
CompressionMethod MethodFor(Compressor compressor, std::uint64_t sourceSize) noexcept;

// What the records of a compressor depend on besides their sources: its name and the versions
// of the libraries it uses. Another version may compress the same bytes differently, so a
// record is reused only under the same text.
std::string CompressorVersionText(Compressor compressor);

// The most bytes a record of a source of that size can take under the compressor.
std::size_t LargestRecordFor(std::uint64_t sourceSize, Compressor compressor) noexcept;

}  // namespace tessor
