/*
 * Keeps one record cache per package, in a file named by the SHA-256 of the package's absolute
 * path. Load and Store both get that name from FileFor, so a relative and an absolute spelling of
 * one package lead to the same cache. Load turns every failure into nullopt, while Store lets its
 * exceptions reach the caller.
 */
#include "core/CacheFolder.h"

#include "core/Errors.h"
#include "core/Hex.h"
#include "core/MakeFolders.h"
#include "core/ReadableFile.h"
#include "core/SafeFileWriter.h"
#include "core/Sha256.h"

namespace tessor {
namespace {

constexpr const char* kFolderName = "/tessor";
constexpr const char* kFileSuffix = ".records";
// A cache of a million records is some 100 MB of text; anything longer is not ours.
constexpr std::size_t kLargestCacheFile = std::size_t{256} << 20;

bool IsAbsoluteFolder(const char* value) {
  // An unset, empty or relative value is refused, and DefaultPath then tries its next choice.
  return value != nullptr && value[0] == '/';
}

}  // namespace

std::string AbsolutePackagePath(const std::string& packagePath) {
  return FullPathForMessage(packagePath);
}

std::optional<std::string> CacheFolder::DefaultPath(const char* xdgCacheHome, const char* home) {
  if (IsAbsoluteFolder(xdgCacheHome)) {
    return std::string(xdgCacheHome) + kFolderName;
  }
  if (IsAbsoluteFolder(home)) {
    return std::string(home) + "/.cache" + kFolderName;
  }
  return std::nullopt;
}

std::string CacheFolder::FileFor(const std::string& packagePath) const {
  Sha256 digest;
  const std::string absolute = AbsolutePackagePath(packagePath);
  digest.Update(absolute.data(), absolute.size());
  const Sha256Digest name = digest.Finish();
  // The hex digest has a fixed length and no slash, so a package path of any length or depth gives
  // one plain file name.
  return m_path + "/" + HexOf({reinterpret_cast<const char*>(name.data()), name.size()}) +
         kFileSuffix;
}

std::optional<RecordCache> CacheFolder::Load(const std::string& packagePath,
                                             Compressor compressor) const noexcept {
  try {
    const FileDescriptor file = OpenRegularFileForReading(FileFor(packagePath));
    std::optional<RecordCache> cache =
        RecordCache::Parse(ReadToEnd(file.Get(), 0, kLargestCacheFile));
    // The file's name alone proves nothing about its content, so the path stored inside must match
    // too, and records made by another compressor are not reused.
    if (!cache || cache->PackagePath() != AbsolutePackagePath(packagePath) ||
        cache->RecordCompressor() != compressor) {
      return std::nullopt;
    }
    return cache;
  } catch (...) {
    return std::nullopt;  // no cache: every record is deflated
  }
}

void CacheFolder::Store(const RecordCache& cache) const {
  MakeFolders(m_path);
  const std::string text = cache.Text();
  SafeFileWriter file(FileFor(cache.PackagePath()));
  file.Write(text.data(), text.size());
  file.Commit();
}

}  // namespace tessor
