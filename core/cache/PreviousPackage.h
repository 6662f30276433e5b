#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/cache/RecordCache.h"
#include "core/format/Compressor.h"
#include "core/io/ReadableFile.h"
#include "core/source/SourceIdentity.h"

namespace tessor {

// A cached record whose source bytes a list item holds now.
struct ReusableRecord {
  SourceIdentity source;  // of the source file as it was digested
  CachedRecord record;
};

// The package that a build is about to replace, kept open so its records can be copied into
// the new one. It is used only while it is exactly the file its cache describes (device, inode,
// size, modification time): checked when it is opened and again after the last byte of every
// copy is read, so a package edited or replaced behind the cache's back is never copied from.
// Nothing here fails a build: whatever goes wrong only means a record is deflated instead of
// copied.
//
// Safe to use from several threads at once.
class PreviousPackage {
 public:
  // The package at packagePath if cache, read for it, still describes it; nullptr otherwise.
  // Never throws.
  static std::unique_ptr<PreviousPackage> Open(const RecordCache& cache,
                                               const std::string& packagePath) noexcept;

  // Digests the source at path as a build reads it and finds a record made from the same bytes.
  // nullopt when there is none, when the source cannot be read (its own step reports that) or
  // when the package is known to have changed. knownSize, the size of the regular file the
  // caller found at path a moment ago, spares opening a source no record can match and stands
  // for the look before opening; the size of the file as opened decides.
  // Only what betweenPieces throws passes through.
  std::optional<ReusableRecord> Match(const std::string& path,
                                      const std::function<void()>& betweenPieces,
                                      std::optional<std::uint64_t> knownSize = std::nullopt) const;
  // The same for a source already open, read from its current position to its end (when its
  // size leaves a match possible).
  std::optional<ReusableRecord> Match(const OpenedFile& source,
                                      const std::function<void()>& betweenPieces) const;

  // Hands the record's entry data to sink in pieces, after checking the sizes stored before it.
  // false when it cannot be read or the package changed before the last byte was read, and then
  // sink may have had a part of it; what sink throws passes through.
  bool CopyEntryData(const CachedRecord& record,
                     const std::function<void(const std::uint8_t*, std::size_t)>& sink) const;

 private:
  PreviousPackage(FileDescriptor file, const RecordCache& cache);
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const noexcept;
  bool HasRecordOfSize(std::uint64_t size) const noexcept;
  // False from the first time the file is seen to differ from its cache.
  bool Unchanged() const noexcept;

  FileDescriptor m_file;
  SourceIdentity m_identity;
  std::map<std::pair<std::int32_t, Sha256Digest>, CachedRecord> m_records;
  std::vector<std::int32_t> m_sizes;  // sorted, each once: asked for every item
  mutable std::atomic<bool> m_changed{false};
};

}  // namespace tessor
