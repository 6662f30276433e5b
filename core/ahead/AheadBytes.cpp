/*
 * Adds up the most memory making one record may take, which the plan reserves before a worker
 * starts.
 */
#include "core/ahead/AheadBytes.h"

#include <algorithm>

#include "core/source/SourcePieces.h"

namespace tessor {

std::size_t AheadBytesFor(std::uint64_t sizeBytes, Compressor compressor) {
  const auto size = static_cast<std::size_t>(sizeBytes);
  // A source shorter than kSourcePieceBytes counts only its own size here.
  const auto piece =
      static_cast<std::size_t>(std::min<std::uint64_t>(sizeBytes, kSourcePieceBytes));
  const std::size_t heldSource = MethodFor(compressor, sizeBytes).wholeBuffer ? size : 0;
  return heldSource + LargestRecordFor(sizeBytes, compressor) + piece +
         LargestPiecesInFlightFor(sizeBytes, compressor);
}

}  // namespace tessor
