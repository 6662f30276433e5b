#include "core/cache/RecordCache.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/base/Hex.h"
#include "core/format/PackageFormat.h"

namespace tessor {
namespace {

// Raise the number whenever what a record holds or how a compressor makes it changes. The
// compressor and its libraries' versions follow it ("zlib 1.2.13" for the default).
constexpr const char* kFormatMark = "tessor record cache 1 ";
// What every version's first line begins with.
constexpr std::string_view kAnyVersionMark = "tessor record cache ";

std::string FormatLine(Compressor compressor) {
  return std::string(kFormatMark) + CompressorVersionText(compressor) + "\n";
}

// The compressor a first line of this version names; nullopt for any other line.
std::optional<Compressor> CompressorOfFormatLine(std::string_view line) {
  const std::string_view mark = kFormatMark;
  if (!line.starts_with(mark) || !line.ends_with('\n')) {
    return std::nullopt;
  }
  return CompressorOfVersionText(line.substr(mark.size(), line.size() - mark.size() - 1));
}

std::string DigestHex(const Sha256Digest& digest) {
  return HexOf({reinterpret_cast<const char*>(digest.data()), digest.size()});
}

// Reads the text one field at a time; any field that is not there as expected fails the parse.
class Fields {
 public:
  explicit Fields(std::string_view text) : m_rest(text) {}

  bool Literal(std::string_view expected) {
    if (m_rest.substr(0, expected.size()) != expected) {
      return false;
    }
    m_rest.remove_prefix(expected.size());
    return true;
  }
  // Up to the next space or line end, whichever comes first; the separator stays.
  std::string_view Word() {
    const std::size_t end = m_rest.find_first_of(" \n");
    const std::string_view word = m_rest.substr(0, end);
    m_rest.remove_prefix(word.size());
    return word;
  }
  template <typename Number>
  bool Decimal(Number& value) {
    const std::string_view word = Word();
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return !word.empty() && error == std::errc() && end == word.data() + word.size();
  }
  bool Hex(std::string& bytes) {
    const std::string_view word = Word();
    if (word.empty() || word.size() % 2 != 0) {
      return false;
    }
    bytes.clear();
    for (std::size_t i = 0; i < word.size(); i += 2) {
      unsigned value = 0;
      const auto [end, error] = std::from_chars(word.data() + i, word.data() + i + 2, value, 16);
      if (error != std::errc() || end != word.data() + i + 2) {
        return false;
      }
      bytes += static_cast<char>(value);
    }
    return true;
  }
  bool AtEnd() const noexcept { return m_rest.empty(); }

 private:
  std::string_view m_rest;
};

bool RecordsFit(const std::vector<CachedRecord>& records, const SourceIdentity& package,
                Compressor compressor) {
  std::uint64_t end = package::kMinHeaderLength;
  for (const CachedRecord& record : records) {
    if (record.offset < end || record.uncompressedSize < 0 ||
        record.compressedSize < package::kMinCompressedSize ||
        // The compressor never makes more than this of its input: a larger record did not come
        // from a build.
        static_cast<std::size_t>(record.compressedSize) >
            LargestRecordFor(static_cast<std::uint64_t>(record.uncompressedSize), compressor)) {
      return false;
    }
    end = record.offset + package::kRecordSizesLength +
          static_cast<std::uint64_t>(record.compressedSize);
  }
  return package.size >= 0 && end <= static_cast<std::uint64_t>(package.size);
}

}  // namespace

std::string RecordCache::Text() const {
  std::string text = FormatLine(m_compressor);
  text += "package " + HexOf(m_packagePath) + "\n";
  text += "identity " + std::to_string(m_package.device) + " " + std::to_string(m_package.inode) +
          " " + std::to_string(m_package.size) + " " + std::to_string(m_package.modifiedSeconds) +
          " " + std::to_string(m_package.modifiedNanoseconds) + "\n";
  text += "records " + std::to_string(m_records.size()) + "\n";
  for (const CachedRecord& record : m_records) {
    text += std::to_string(record.offset) + " " + std::to_string(record.uncompressedSize) + " " +
            std::to_string(record.compressedSize) + " " + DigestHex(record.sourceDigest) + "\n";
  }
  text += "end\n";
  return text;
}

bool RecordCache::IsOfAnotherVersion(std::string_view text) {
  const std::size_t lineEnd = text.find('\n');
  if (!text.starts_with(kAnyVersionMark) || lineEnd == std::string_view::npos) {
    return false;
  }
  return !CompressorOfFormatLine(text.substr(0, lineEnd + 1));
}

std::optional<RecordCache> RecordCache::Parse(std::string_view text) {
  Fields fields(text);
  std::string path;
  SourceIdentity package;
  std::size_t count = 0;
  const std::string_view firstLine = text.substr(0, text.find('\n') + 1);
  const std::optional<Compressor> compressor = CompressorOfFormatLine(firstLine);
  fields.Literal(firstLine);
  if (!compressor || !fields.Literal("package ") || !fields.Hex(path) || path.front() != '/' ||
      !fields.Literal("\nidentity ") || !fields.Decimal(package.device) || !fields.Literal(" ") ||
      !fields.Decimal(package.inode) || !fields.Literal(" ") || !fields.Decimal(package.size) ||
      !fields.Literal(" ") || !fields.Decimal(package.modifiedSeconds) || !fields.Literal(" ") ||
      !fields.Decimal(package.modifiedNanoseconds) || !fields.Literal("\nrecords ") ||
      !fields.Decimal(count) || !fields.Literal("\n")) {
    return std::nullopt;
  }
  // Each record line takes more than 64 characters: a count the text cannot hold is refused
  // before any memory is set aside for it.
  if (count > text.size() / 64) {
    return std::nullopt;
  }
  std::vector<CachedRecord> records(count);
  for (CachedRecord& record : records) {
    std::string digest;
    if (!fields.Decimal(record.offset) || !fields.Literal(" ") ||
        !fields.Decimal(record.uncompressedSize) || !fields.Literal(" ") ||
        !fields.Decimal(record.compressedSize) || !fields.Literal(" ") || !fields.Hex(digest) ||
        digest.size() != record.sourceDigest.size() || !fields.Literal("\n")) {
      return std::nullopt;
    }
    std::copy(digest.begin(), digest.end(), record.sourceDigest.begin());
  }
  if (!fields.Literal("end\n") || !fields.AtEnd() || package.modifiedNanoseconds < 0 ||
      package.modifiedNanoseconds >= 1'000'000'000 || !RecordsFit(records, package, *compressor)) {
    return std::nullopt;
  }
  RecordCache cache(std::move(path), package, std::move(records), *compressor);
  // Only the one spelling Text writes is accepted (no leading zeros, no upper-case hex, no
  // plus signs), so two caches that parse alike are the same text.
  if (cache.Text() != text) {
    return std::nullopt;
  }
  return cache;
}

}  // namespace tessor
