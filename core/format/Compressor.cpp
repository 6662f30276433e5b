#include "core/format/Compressor.h"

#include <zlib.h>

#include <algorithm>

#include "core/format/WholeBufferDeflater.h"

namespace tessor {
namespace {

constexpr int kZlibLevel = 9;
constexpr int kFastLevel = 6;
constexpr int kSmallestLevel = 12;
// For sources too large to hold whole: zlib's level 6 is about as far from its level 9 as
// libdeflate's 6 is from its 12.
constexpr int kFastStreamingLevel = 6;
constexpr int kSmallestStreamingLevel = 9;

}  // namespace

const char* CompressorName(Compressor compressor) noexcept {
  switch (compressor) {
    case Compressor::kFast:
      return "fast";
    case Compressor::kSmallest:
      return "smallest";
    case Compressor::kZlib:
      break;
  }
  return "zlib";
}

std::optional<Compressor> CompressorNamed(std::string_view name) noexcept {
  for (const Compressor compressor :
       {Compressor::kZlib, Compressor::kFast, Compressor::kSmallest}) {
    if (name == CompressorName(compressor)) {
      return compressor;
    }
  }
  return std::nullopt;
}

CompressionMethod MethodFor(Compressor compressor, std::uint64_t sourceSize) noexcept {
  const bool whole = sourceSize <= kLargestWholeBufferSource;
  switch (compressor) {
    case Compressor::kFast:
      return whole ? CompressionMethod{true, kFastLevel}
                   : CompressionMethod{false, kFastStreamingLevel};
    case Compressor::kSmallest:
      return whole ? CompressionMethod{true, kSmallestLevel}
                   : CompressionMethod{false, kSmallestStreamingLevel};
    case Compressor::kZlib:
      break;
  }
  return CompressionMethod{false, kZlibLevel};
}

std::string CompressorVersionText(Compressor compressor) {
  const std::string zlib = std::string("zlib ") + zlibVersion();
  if (compressor == Compressor::kZlib) {
    return zlib;
  }
  // The largest sources of the other two go through zlib: both libraries count.
  return std::string(CompressorName(compressor)) + " libdeflate " + WholeBufferLibraryVersion() +
         " " + zlib;
}

std::size_t LargestRecordFor(std::uint64_t sourceSize, Compressor compressor) noexcept {
  const auto size = static_cast<std::size_t>(sourceSize);
  const auto zlibBound = static_cast<std::size_t>(compressBound(static_cast<uLong>(size)));
  return MethodFor(compressor, sourceSize).wholeBuffer ? WholeBufferBound(size) : zlibBound;
}

}  // namespace tessor
