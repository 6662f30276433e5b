#include "core/cache/CachePruning.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/io/StaleTemporaries.h"

namespace tessor {
namespace {

constexpr std::string_view kSuffix = ".records";
constexpr std::size_t kDigestHexLength = 64;

struct CacheFile {
  std::string name;
  std::uint64_t bytes = 0;
  std::int64_t modifiedSeconds = 0;
};

// The cache files in folder, and the targets of cache writes that left temporary files.
void ReadFolder(const std::string& folder, std::vector<CacheFile>& files,
                std::set<std::string>& writtenNames) {
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), &::closedir);
  if (entries == nullptr) {
    return;
  }
  while (const dirent* entry = ::readdir(entries.get())) {
    const std::string name = entry->d_name;
    if (IsCacheFileName(name)) {
      struct stat info {};
      if (::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        files.push_back({name, static_cast<std::uint64_t>(info.st_size),
                         static_cast<std::int64_t>(info.st_mtim.tv_sec)});
      }
      continue;
    }
    // ".<cache file name>.tmp-<pid>-<n>", left by a cache write that was killed.
    const std::size_t end = name.find(".tmp-");
    if (name.size() > 1 && name.front() == '.' && end != std::string::npos &&
        IsCacheFileName(name.substr(1, end - 1))) {
      writtenNames.insert(name.substr(1, end - 1));
    }
  }
}

}  // namespace

bool IsCacheFileName(const std::string& name) noexcept {
  if (name.size() != kDigestHexLength + kSuffix.size() ||
      std::string_view(name).substr(kDigestHexLength) != kSuffix) {
    return false;
  }
  return std::all_of(name.begin(), name.begin() + kDigestHexLength,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

CachePruneResult PruneCacheFolder(const std::string& folder, const CacheBounds& bounds,
                                  std::int64_t nowSeconds, const std::string& keep) noexcept {
  CachePruneResult result;
  try {
    std::vector<CacheFile> files;
    std::set<std::string> writtenNames;
    ReadFolder(folder, files, writtenNames);
    for (const std::string& name : writtenNames) {
      RemoveStaleTemporaries(folder + "/" + name);
    }
    // Least recently used first; the name only makes the order the same on every run.
    std::sort(files.begin(), files.end(), [](const CacheFile& a, const CacheFile& b) {
      return std::tie(a.modifiedSeconds, a.name) < std::tie(b.modifiedSeconds, b.name);
    });
    std::uint64_t total = 0;
    for (const CacheFile& file : files) {
      total += file.bytes;
    }
    for (const CacheFile& file : files) {
      const bool tooOld = nowSeconds - file.modifiedSeconds >= bounds.maxAgeSeconds;
      const bool tooMuch = total > bounds.maxBytes;
      if (file.name != keep && (tooOld || tooMuch) &&
          ::unlink((folder + "/" + file.name).c_str()) == 0) {
        ++result.removedFiles;
        result.removedBytes += file.bytes;
        total -= file.bytes;
      } else {
        ++result.keptFiles;
        result.keptBytes += file.bytes;
      }
    }
  } catch (...) {
    // Out of memory for the listing: the cache stays as it was, bounded at the next build.
  }
  return result;
}

}  // namespace tessor
