#include "tests/fuzz/RecordCacheProperties.h"

#include <cstdint>
#include <optional>

#include "core/cache/RecordCache.h"
#include "core/source/SourceIdentity.h"

namespace tessor {
namespace {

// A record's two size fields come before its compressed bytes.
constexpr std::uint64_t kRecordSizeFields = 8;

std::string ParsedTextProblem(std::string_view text, int* parsed) {
  const std::optional<RecordCache> cache = RecordCache::Parse(text);
  if (!cache) {
    return "";
  }
  if (parsed != nullptr) {
    ++*parsed;
  }
  // One spelling per cache: what parses is exactly what the cache writes, and reads back alike.
  const std::string written = cache->Text();
  if (written != text) {
    return "a parsed cache writes another text";
  }
  if (RecordCache::Parse(written) != cache) {
    return "the written text parses to another cache";
  }
  if (cache->PackagePath().empty() || cache->PackagePath().front() != '/') {
    return "the package path is not absolute";
  }
  // A build copies each record from the package in place: every record must lie inside it,
  // after the one before, with sizes a build can give.
  std::uint64_t end = 0;
  for (const CachedRecord& record : cache->Records()) {
    if (record.offset < end) {
      return "a record starts before the previous one ends";
    }
    if (record.uncompressedSize < 0 || record.compressedSize < 0) {
      return "a record has a negative size";
    }
    end = record.offset + kRecordSizeFields + static_cast<std::uint64_t>(record.compressedSize);
  }
  if (cache->Package().size < 0 || end > static_cast<std::uint64_t>(cache->Package().size)) {
    return "a record ends past the package";
  }
  return "";
}

}  // namespace

const std::string& RecordCacheFormatLine() {
  static const std::string line = [] {
    const std::string text = RecordCache("/", SourceIdentity{}, {}).Text();
    return text.substr(0, text.find('\n') + 1);
  }();
  return line;
}

std::string RecordCacheProblem(std::string_view bytes, int* parsed) {
  const std::string alone = ParsedTextProblem(bytes, parsed);
  if (!alone.empty()) {
    return alone;
  }
  return ParsedTextProblem(RecordCacheFormatLine() + std::string(bytes), parsed);
}

}  // namespace tessor
