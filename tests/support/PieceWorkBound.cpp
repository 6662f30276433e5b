/*
 * Times one level 12 deflate of text-like data and turns it into a time limit.
 */
#include "tests/support/PieceWorkBound.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestBytes.h"

namespace tessor::testing {

std::chrono::steady_clock::duration PieceWorkBound(std::size_t pieceBytes) {
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(12), &libdeflate_free_compressor);
  const std::string piece = TextLike(pieceBytes, 7);
  // Room for the worst case, so the deflate is not cut short and the time covers a whole piece.
  std::vector<char> output(libdeflate_deflate_compress_bound(compressor.get(), piece.size()));
  const auto started = std::chrono::steady_clock::now();
  libdeflate_deflate_compress(compressor.get(), piece.data(), piece.size(), output.data(),
                              output.size());
  const auto onePiece = std::chrono::steady_clock::now() - started;
  // A piece of 0.2 s gives the one-second floor; one of 0.5 s gives 1.5 s.
  return std::max<std::chrono::steady_clock::duration>(std::chrono::seconds(1), 3 * onePiece);
}

}  // namespace tessor::testing
