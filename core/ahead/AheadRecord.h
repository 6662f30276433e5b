#pragma once

#include <cstdint>
#include <vector>

#include "core/base/Allocation.h"
#include "core/base/Sha256.h"
#include "core/source/SourceIdentity.h"

namespace tessor {

// A record computed ahead of its step: the source's uncompressed size and its entry data.
struct AheadRecord {
  SourceIdentity identity;  // of the file as it was read
  std::int32_t uncompressedSize = 0;
  std::vector<std::uint8_t, LargePageAllocator<std::uint8_t>> entryData;
  Sha256Digest sourceDigest{};  // of the bytes the record holds, when asked for
  bool copied = false;          // taken from the previous package rather than deflated
};

}  // namespace tessor
