#include "core/cache/CacheFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <exception>

#include "core/base/AbsolutePath.h"
#include "core/base/Errors.h"
#include "core/base/FailureDescription.h"
#include "core/base/Hex.h"
#include "core/base/Sha256.h"
#include "core/io/MakeFolders.h"
#include "core/io/PathParts.h"
#include "core/io/ReadableFile.h"
#include "core/io/SafeFileWriter.h"
#include "core/settings/XdgFolder.h"

namespace tessor {
namespace {

constexpr const char* kFileSuffix = ".records";
// A cache of a million records is some 100 MB of text; anything longer is not ours.
constexpr std::size_t kLargestCacheFile = std::size_t{256} << 20;

}  // namespace

std::optional<std::string> CacheFolder::DefaultPath(const char* xdgCacheHome, const char* home) {
  return PathInXdgFolder(xdgCacheHome, home, ".cache", "tessor");
}

std::string CacheFolder::FileFor(const std::string& packagePath) const {
  Sha256 digest;
  const std::string absolute = LexicallyAbsolutePath(packagePath);
  digest.Update(absolute.data(), absolute.size());
  const Sha256Digest name = digest.Finish();
  return m_path + "/" + HexOf({reinterpret_cast<const char*>(name.data()), name.size()}) +
         kFileSuffix;
}

std::optional<RecordCache> CacheFolder::Load(const std::string& packagePath,
                                             Compressor compressor) const noexcept {
  return Read(packagePath, compressor).cache;
}

CacheLoad CacheFolder::Read(const std::string& packagePath, Compressor compressor) const noexcept {
  // Whatever goes wrong, the build deflates every record: nothing here may fail it.
  try {
    const std::string path = FileFor(packagePath);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
      return {};  // never written, or pruned: the usual first build
    }
    std::string text;
    try {
      const FileDescriptor file = OpenRegularFileForReading(path);
      text = ReadToEnd(file.Get(), 0, kLargestCacheFile, path);
    } catch (const std::exception&) {
      return {std::nullopt, FailureInWords(DescribeFailure(std::current_exception()))};
    }
    std::optional<RecordCache> cache = RecordCache::Parse(text);
    if (!cache) {
      if (RecordCache::IsOfAnotherVersion(text)) {
        return {};
      }
      return {std::nullopt, "The record cache \"" + path + "\" is damaged"};
    }
    if (cache->PackagePath() != LexicallyAbsolutePath(packagePath) ||
        cache->RecordCompressor() != compressor) {
      return {};
    }
    return {std::move(cache), {}};
  } catch (...) {
    return {};  // no memory even to say why
  }
}

void CacheFolder::Store(const RecordCache& cache, std::int64_t nowSeconds) const {
  MakeFolders(m_path);
  const std::string text = cache.Text();
  const std::string path = FileFor(cache.PackagePath());
  SafeFileWriter file(path);
  file.Write(text.data(), text.size());
  file.Commit();
  // Every package path ever built keeps a file here; bounded as it grows, at no cost to a build
  // that is already done.
  PruneCacheFolder(m_path, kDefaultCacheBounds, nowSeconds, NameOf(path));
}

void CacheFolder::Store(const RecordCache& cache) const {
  Store(cache, static_cast<std::int64_t>(std::time(nullptr)));
}

CachePruneResult CacheFolder::Prune(const CacheBounds& bounds,
                                    std::int64_t nowSeconds) const noexcept {
  return PruneCacheFolder(m_path, bounds, nowSeconds);
}

}  // namespace tessor
