#pragma once

#include <string>

#include "core/base/Sha256.h"

namespace tessor::testing {

// The SHA-256 digest of bytes held whole, as the record cache keeps it for a source.
inline Sha256Digest DigestOf(const std::string& bytes) {
  Sha256 digest;
  digest.Update(bytes.data(), bytes.size());
  return digest.Finish();
}

}  // namespace tessor::testing
