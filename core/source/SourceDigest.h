#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/base/Sha256.h"
#include "core/io/ReadableFile.h"
#include "core/source/SourceIdentity.h"

namespace tessor {

// The SHA-256 digest of a source's bytes, read exactly as a build reads them to deflate.
struct SourceDigest {
  SourceIdentity identity;  // of the file as it was read
  std::int32_t size = 0;    // bytes digested: the record's uncompressed size
  Sha256Digest digest{};
};

// Digests a source opened with OpenRegularFileWithInfo. Throws what ReadSourcePieces throws, and
// whatever betweenPieces throws.
SourceDigest DigestSourceFile(const OpenedFile& source, const std::function<void()>& betweenPieces);

}  // namespace tessor
