#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tessor {

using Md5Digest = std::array<std::uint8_t, 16>;

// The RFC 1321 digest of exactly these bytes, in its standard byte order.
Md5Digest Md5Of(std::string_view bytes);

// The digest's 16 bytes as a byte string.
inline std::string_view DigestBytes(const Md5Digest& digest) {
  return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

}  // namespace tessor
