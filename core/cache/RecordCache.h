#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Sha256.h"
#include "core/format/Compressor.h"
#include "core/source/SourceIdentity.h"

namespace tessor {

// One record of a package, and the digest of the source bytes it was deflated from.
struct CachedRecord {
  std::uint64_t offset = 0;  // of the record's uncompressed size field
  std::int32_t uncompressedSize = 0;
  std::int32_t compressedSize = 0;
  Sha256Digest sourceDigest{};

  bool operator==(const CachedRecord&) const = default;
};

// What a completed build remembers of the package it wrote, so that the next build of the same
// path can copy the records of unchanged sources instead of deflating them again: the package's
// absolute path, the identity of the file written, and every record's place and source digest.
//
// Kept as a small text file. The first line marks the format, the compressor that made the
// records and its libraries' versions: another compressor or version may compress the same
// bytes differently, and a copied record must be exactly what this build would have made.
class RecordCache {
 public:
  RecordCache(std::string packagePath, SourceIdentity package, std::vector<CachedRecord> records,
              Compressor compressor = Compressor::kZlib)
      : m_packagePath(std::move(packagePath)),
        m_package(package),
        m_records(std::move(records)),
        m_compressor(compressor) {}

  const std::string& PackagePath() const noexcept { return m_packagePath; }
  const SourceIdentity& Package() const noexcept { return m_package; }
  const std::vector<CachedRecord>& Records() const noexcept { return m_records; }
  Compressor RecordCompressor() const noexcept { return m_compressor; }

  std::string Text() const;
  // The cache that text holds; nullopt for anything that is not exactly what Text writes for
  // this version and one of the compressors with the libraries in use, or that describes records a
  // package of its size cannot hold (past its end, overlapping, sizes out of range). Never throws
  // but for lack of memory.
  static std::optional<RecordCache> Parse(std::string_view text);
  // True when text begins as a record cache of another format or other library versions does:
  // such a cache is simply not this build's to use, where one that fails Parse otherwise is
  // damaged.
  static bool IsOfAnotherVersion(std::string_view text);

  bool operator==(const RecordCache&) const = default;

 private:
  std::string m_packagePath;
  SourceIdentity m_package;
  std::vector<CachedRecord> m_records;
  Compressor m_compressor;
};

}  // namespace tessor
