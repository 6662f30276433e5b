/*
 * Works out piece counts, size bounds and the framing that turns separately deflated pieces into
 * one zlib stream. The functions share no state: the caller writes the header, then the pieces in
 * order, folds each piece's Adler-32 into a running one begun with FirstAdler, and ends with the
 * trailer.
 */
#include "core/format/PieceRule.h"

#include <zlib.h>

namespace tessor {
namespace {

// The zlib header's two bytes and its Adler-32 at the end.
constexpr std::size_t kZlibFrameBytes = 6;

}  // namespace

std::uint64_t PieceCount(std::uint64_t sourceSize) noexcept {
  return sourceSize == 0 ? 1 : (sourceSize + kCompressionPieceBytes - 1) / kCompressionPieceBytes;
}

void WriteZlibHeader(int level, std::uint8_t header[2]) noexcept {
  // Deflate with a 32 KiB window; the level's class as zlib's deflate reports it.
  constexpr unsigned kMethodAndWindow = 0x78;
  const unsigned levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned both = (kMethodAndWindow << 8) | (levelClass << 6);
  // RFC 1950 wants the two bytes, read as one number, to be a multiple of 31: level 6 gives
  // 0x7880, remainder 3, so 28 is added for 0x789C.
  both += 31 - both % 31;
  header[0] = static_cast<std::uint8_t>(both >> 8);
  header[1] = static_cast<std::uint8_t>(both & 0xff);
}

std::uint32_t FirstAdler() noexcept {
  return static_cast<std::uint32_t>(adler32(0, nullptr, 0));
}

std::uint32_t CombinedAdler(std::uint32_t first, std::uint32_t second,
                            std::uint64_t secondSize) noexcept {
  return static_cast<std::uint32_t>(
      adler32_combine(first, second, static_cast<z_off_t>(secondSize)));
}

void WriteZlibTrailer(std::uint32_t adler, std::uint8_t trailer[4]) noexcept {
  for (int i = 0; i < 4; ++i) {
    trailer[i] = static_cast<std::uint8_t>(adler >> (24 - 8 * i));
  }
}

std::size_t PiecedStreamBound(std::size_t sourceSize,
                              std::size_t (*pieceBound)(std::size_t) noexcept) noexcept {
  const std::size_t whole = sourceSize / kCompressionPieceBytes;
  const std::size_t rest = sourceSize % kCompressionPieceBytes;
  std::size_t bound = kZlibFrameBytes + whole * pieceBound(kCompressionPieceBytes);
  // An empty source still has one piece, so its bound counts pieceBound(0).
  if (rest > 0 || whole == 0) {
    bound += pieceBound(rest);
  }
  return bound;
}

}  // namespace tessor
