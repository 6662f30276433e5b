#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/cache/CachePruning.h"
#include "core/cache/RecordCache.h"

namespace tessor {

// What a look for a package's record cache found.
struct CacheLoad {
  std::optional<RecordCache> cache;  // when there is one that describes the package
  // Why a cache that is there cannot be used, when that is worth telling: it cannot be read
  // (no right to, a folder in its place, a read error) or it is damaged. "" when it was used,
  // or is missing, or is of another version, compressor or package path: those are simply not
  // this build's cache.
  std::string problem;
};

// The folder that keeps one record cache file per package path, named by the SHA-256 of the
// package's absolute path, so any path (long, odd bytes) maps to a plain file name.
class CacheFolder {
 public:
  explicit CacheFolder(std::string path) : m_path(std::move(path)) {}

  // tessor under $XDG_CACHE_HOME, or under $HOME/.cache when that is unset, empty or relative
  // (such a value is ignored, as the base directory convention asks); nullopt when neither
  // gives an absolute folder.
  static std::optional<std::string> DefaultPath(const char* xdgCacheHome, const char* home);

  const std::string& Path() const noexcept { return m_path; }
  // The cache file of a package path; relative paths are made absolute first.
  std::string FileFor(const std::string& packagePath) const;

  // The cache of the package at that path whose records compressor made; nullopt when there is
  // none or it cannot be read or parsed, or it names another path or another compressor. Never
  // throws.
  std::optional<RecordCache> Load(const std::string& packagePath,
                                  Compressor compressor = Compressor::kZlib) const noexcept;
  // The same, saying why a cache that is there could not be used. Never throws.
  CacheLoad Read(const std::string& packagePath, Compressor compressor) const noexcept;
  // Puts the cache in place through a safe replace, making the folder (mode 0700) as needed,
  // then brings the folder within kDefaultCacheBounds at nowSeconds, keeping this cache. Throws
  // EFCreateError or EWriteError (the pruning never fails).
  void Store(const RecordCache& cache, std::int64_t nowSeconds) const;
  // The same at the clock's time.
  void Store(const RecordCache& cache) const;

  // Brings the folder within bounds at nowSeconds, as PruneCacheFolder does.
  CachePruneResult Prune(const CacheBounds& bounds, std::int64_t nowSeconds) const noexcept;

 private:
  std::string m_path;
};

}  // namespace tessor
