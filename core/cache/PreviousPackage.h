#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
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

class PreviousPackage;

// One record's entry data in the previous package, read as its copier asks: in pieces of a
// buffer of its own, the sizes stored before the data checked with the first.
class PreviousEntryData {
 public:
  PreviousEntryData(const PreviousPackage& package, const CachedRecord& record)
      : m_package(package), m_record(record) {}

  // The next piece; an empty one once every byte is read. nullopt when the data cannot be read,
  // its stored sizes are not the cache's, or the package is known to have changed: then nothing
  // read may be used. Whether the package stayed the same while it was read is the build's to
  // ask once its copying is over (PreviousPackage::Unchanged).
  std::optional<std::span<const std::uint8_t>> Next();

 private:
  const PreviousPackage& m_package;
  const CachedRecord m_record;
  std::vector<std::uint8_t> m_piece;
  std::uint64_t m_offset = 0;  // of the next read, once the first is done
  std::size_t m_left = 0;
  bool m_started = false;
};

// The package that a build is about to replace, kept open so its records can be copied into
// the new one. It is used only while it is exactly the file its cache describes (device, inode,
// size, modification time): checked when it is opened, and by the build once after its last
// copy, which starts over without copying when the package changed in between; a package edited
// or replaced behind the cache's back is never copied from. One look for the whole build
// instead of one per record: a rebuild copies thousands of small records. Nothing here fails a
// build: whatever goes wrong only means records are deflated instead of copied.
//
// Safe to use from several threads at once.
class PreviousPackage {
 public:
  // The package at packagePath if cache, read for it, still describes it; nullptr otherwise.
  // Never throws.
  static std::unique_ptr<PreviousPackage> Open(const RecordCache& cache,
                                               const std::string& packagePath) noexcept;

  // Digests the source, read from its current position to its end as a build reads it (when its
  // size leaves a match possible), and finds a record made from the same bytes. nullopt when
  // there is none, when the source cannot be read (its own step reports that) or when the
  // package is known to have changed. Only what betweenPieces throws passes through.
  std::optional<ReusableRecord> Match(const OpenedFile& source,
                                      const std::function<void()>& betweenPieces) const;

  // The record's entry data, to be read piece by piece by whoever copies it.
  PreviousEntryData EntryData(const CachedRecord& record) const;

  // Whether the file is still the one its cache describes, looked at now. False from the first
  // time it is seen to differ, and from then on nothing more is copied from it.
  bool Unchanged() const noexcept;

 private:
  friend class PreviousEntryData;

  PreviousPackage(FileDescriptor file, const RecordCache& cache);
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const noexcept;
  bool HasRecordOfSize(std::uint64_t size) const noexcept;

  FileDescriptor m_file;
  SourceIdentity m_identity;
  std::map<std::pair<std::int32_t, Sha256Digest>, CachedRecord> m_records;
  std::vector<std::int32_t> m_sizes;  // sorted, each once: asked for every item
  mutable std::atomic<bool> m_changed{false};
};

}  // namespace tessor
