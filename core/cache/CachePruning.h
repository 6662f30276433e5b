#pragma once

#include <cstdint>
#include <string>

namespace tessor {

// How much the record cache folder may keep. A cache file stands for one package path and is
// rewritten by every completed build of it, so its modification time is its last use.
struct CacheBounds {
  std::uint64_t maxBytes = 0;      // the cache files' sizes together
  std::int64_t maxAgeSeconds = 0;  // a file unused this long or longer goes
};

// What every completed build keeps the folder to: 256 MiB, 90 days.
inline constexpr CacheBounds kDefaultCacheBounds{std::uint64_t{256} << 20,
                                                 std::int64_t{90} * 24 * 60 * 60};

struct CachePruneResult {
  std::uint64_t removedFiles = 0;
  std::uint64_t removedBytes = 0;
  std::uint64_t keptFiles = 0;
  std::uint64_t keptBytes = 0;
};

// Brings the cache files in folder within bounds at the time nowSeconds (seconds since the
// epoch): first every file unused for maxAgeSeconds or longer goes, then the least recently used
// until the rest fit in maxBytes. The file named keep (one just written) always stays. Only the
// folder's cache files are touched, and the temporary files of cache writes that are provably
// dead (see RemoveStaleTemporaries). A folder that does not exist holds nothing; a file that
// cannot be removed is counted as kept. Never throws.
CachePruneResult PruneCacheFolder(const std::string& folder, const CacheBounds& bounds,
                                  std::int64_t nowSeconds, const std::string& keep = {}) noexcept;

// Whether name is that of a cache file: a SHA-256 in hex and ".records".
bool IsCacheFileName(const std::string& name) noexcept;

}  // namespace tessor
