/*
 * Lets a build copy entry data out of the package it is replacing when a source's bytes match a
 * cached record. Open binds the file to the identity in the cache, Match digests a source and
 * looks it up by size and digest, and EntryData gives a reader whose Next walks that record's
 * bytes. After construction the package's only changing state is m_changed: Unchanged sets it,
 * nothing clears it, and Match and Next give nullopt from then on.
 */
#include "core/cache/PreviousPackage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <limits>
#include <vector>

#include "core/base/LittleEndian.h"
#include "core/format/PackageFormat.h"
#include "core/io/ReadableFile.h"
#include "core/io/WriteFully.h"
#include "core/source/SourceDigest.h"
#include "core/source/SourcePieces.h"

namespace tessor {

std::unique_ptr<PreviousPackage> PreviousPackage::Open(const RecordCache& cache,
                                                       const std::string& packagePath) noexcept {
  try {
    // No lock: the build's own writer is about to lock this file, and a copy is checked
    // against the file's identity rather than trusted to a lock.
    FileDescriptor file = OpenRegularFileForReading(packagePath, ReadLock::kNone);
    std::unique_ptr<PreviousPackage> previous(new PreviousPackage(std::move(file), cache));
    // The identity is checked on the descriptor already open, so the file compared is the file
    // later read.
    if (!previous->Unchanged()) {
      return nullptr;
    }
    return previous;
  } catch (...) {
    return nullptr;
  }
}

PreviousPackage::PreviousPackage(FileDescriptor file, const RecordCache& cache)
    : m_file(std::move(file)), m_identity(cache.Package()) {
  for (const CachedRecord& record : cache.Records()) {
    // Equal sources have equal records: the first one serves them all.
    m_records.emplace(std::make_pair(record.uncompressedSize, record.sourceDigest), record);
    m_sizes.push_back(record.uncompressedSize);
  }
  // binary_search needs the order, and unique drops only equal neighbours: 7, 3, 7 becomes 3, 7, 7
  // and then 3, 7.
  std::sort(m_sizes.begin(), m_sizes.end());
  m_sizes.erase(std::unique(m_sizes.begin(), m_sizes.end()), m_sizes.end());
}

bool PreviousPackage::Unchanged() const noexcept {
  if (m_changed) {
    return false;
  }
  struct stat info {};
  if (::fstat(m_file.Get(), &info) != 0 || !(SourceIdentity::Of(info) == m_identity)) {
    m_changed = true;
    return false;
  }
  return true;
}

bool PreviousPackage::HasRecordOfSize(std::uint64_t size) const noexcept {
  // The range check comes before the cast, which would wrap: 4294967301 would turn into 5 and
  // could match a record of 5 bytes.
  return size <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) &&
         std::binary_search(m_sizes.begin(), m_sizes.end(), static_cast<std::int32_t>(size));
}

std::optional<ReusableRecord> PreviousPackage::Match(
    const OpenedFile& source, const std::function<void()>& betweenPieces) const {
  if (m_changed) {
    return std::nullopt;
  }
  // A reported size of 0 is digested anyway, as files such as those under /proc report 0 yet yield
  // bytes.
  if (source.info.st_size != 0 &&
      !HasRecordOfSize(static_cast<std::uint64_t>(source.info.st_size))) {
    return std::nullopt;  // no record of that size: not worth reading the file twice
  }
  std::optional<SourceDigest> digest;
  try {
    digest = DigestSourceFile(source, betweenPieces);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const auto found = m_records.find({digest->size, digest->digest});
  if (found == m_records.end()) {
    return std::nullopt;
  }
  return ReusableRecord{digest->identity, found->second};
}

bool PreviousPackage::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const noexcept {
  return ReadFullyAt(m_file.Get(), offset, buffer, count);
}

// The reader keeps a reference to this package and must not outlive it.
PreviousEntryData PreviousPackage::EntryData(const CachedRecord& record) const {
  return PreviousEntryData(*this, record);
}

std::optional<std::span<const std::uint8_t>> PreviousEntryData::Next() {
  if (m_package.m_changed) {
    return std::nullopt;
  }
  if (!m_started) {
    m_started = true;
    const auto dataLength = static_cast<std::size_t>(m_record.compressedSize);
    // The sizes stored before the data come in the same read as its first piece: a small record
    // is one read.
    constexpr std::size_t kSizesLength = package::kRecordSizesLength;
    try {
      m_piece.resize(kSizesLength + std::min(dataLength, kSourcePieceBytes));
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    if (!m_package.ReadAt(m_record.offset, m_piece.data(), m_piece.size()) ||
        Int32At(m_piece.data()) != m_record.uncompressedSize ||
        Int32At(m_piece.data() + 4) != m_record.compressedSize) {
      return std::nullopt;
    }
    // Data that fits in one piece leaves m_left at 0, so the second call returns the empty piece
    // that ends the copy.
    const std::size_t count = m_piece.size() - kSizesLength;
    m_offset = m_record.offset + kSizesLength + count;
    m_left = dataLength - count;
    if (count > 0) {
      return std::span<const std::uint8_t>(m_piece.data() + kSizesLength, count);
    }
  }
  if (m_left == 0) {
    return std::span<const std::uint8_t>();
  }
  // Bytes are left only when the first piece was a full one, so m_piece already has room for
  // count. Each read overwrites the piece before it, so a returned span holds only until the next
  // call.
  const std::size_t count = std::min(m_left, kSourcePieceBytes);
  if (!m_package.ReadAt(m_offset, m_piece.data(), count)) {
    return std::nullopt;
  }
  m_offset += count;
  m_left -= count;
  return std::span<const std::uint8_t>(m_piece.data(), count);
}

}  // namespace tessor
