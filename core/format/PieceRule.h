#pragma once

#include <cstddef>
#include <cstdint>

namespace tessor {

// The opt-in compressors cut every source into pieces of this many bytes (the last one shorter)
// and deflate each piece apart, so that no single library call works for long (a piece at
// libdeflate's level 12 takes a quarter of a second on the slowest sources seen) and the pieces of
// one source can go to every core. A constant, never the core count: a source's record depends on
// its bytes alone.
inline constexpr std::size_t kCompressionPieceBytes = std::size_t{512} << 10;

// What a piece deflated by zlib is primed with: the bytes just before it, deflate's whole window.
inline constexpr std::size_t kPieceDictionaryBytes = std::size_t{32} << 10;

// How many pieces a source of that size is cut into; an empty source still has one.
std::uint64_t PieceCount(std::uint64_t sourceSize) noexcept;

// The two bytes that open a zlib stream (RFC 1950) deflated at level, as zlib writes them.
void WriteZlibHeader(int level, std::uint8_t header[2]) noexcept;

// The Adler-32 of no bytes, where a stream's running check starts.
std::uint32_t FirstAdler() noexcept;
// The Adler-32 of two runs of bytes one after the other, from each run's own, as zlib's
// adler32_combine gives it.
std::uint32_t CombinedAdler(std::uint32_t first, std::uint32_t second,
                            std::uint64_t secondSize) noexcept;
// The four bytes that end a zlib stream: its Adler-32, most significant byte first.
void WriteZlibTrailer(std::uint32_t adler, std::uint8_t trailer[4]) noexcept;

// The most bytes a zlib stream of a source of sourceSize bytes can take when each of its pieces
// takes at most pieceBound(piece size) bytes of deflate data.
std::size_t PiecedStreamBound(std::size_t sourceSize,
                              std::size_t (*pieceBound)(std::size_t) noexcept) noexcept;

}  // namespace tessor
