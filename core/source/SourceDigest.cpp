/*
 * Hashes a source piece by piece as ReadSourcePieces hands it over, without holding a large file
 * whole.
 */
#include "core/source/SourceDigest.h"

#include "core/source/SourcePieces.h"

namespace tessor {

SourceDigest DigestSourceFile(const OpenedFile& source,
                              const std::function<void()>& betweenPieces) {
  SourceDigest result;
  Sha256 digest;
  result.identity = ReadSourcePieces(
      source, [&](std::int32_t size) { result.size = size; },
      [&](const std::uint8_t* bytes, std::size_t count, bool) { digest.Update(bytes, count); },
      betweenPieces);
  // An empty source has delivered one piece of no bytes by now, so this is the digest of empty
  // input.
  result.digest = digest.Finish();
  return result;
}

}  // namespace tessor
