#include "core/PreviousPackage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <limits>
#include <vector>

#include "core/CacheFolder.h"
#include "core/LittleEndian.h"
#include "core/PackageFormat.h"
#include "core/ReadableFile.h"
#include "core/SourceDigest.h"
#include "core/SourcePieces.h"

namespace tessor {

std::unique_ptr<PreviousPackage> PreviousPackage::Open(const CacheFolder& folder,
                                                       const std::string& packagePath) noexcept {
  try {
    const std::optional<RecordCache> cache = folder.Load(packagePath);
    if (!cache) {
      return nullptr;
    }
    // No lock: the build's own writer is about to lock this file, and a copy is checked
    // against the file's identity rather than trusted to a lock.
    FileDescriptor file = OpenRegularFileForReading(packagePath, ReadLock::kNone);
    std::unique_ptr<PreviousPackage> previous(new PreviousPackage(std::move(file), *cache));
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
    m_sizes.insert(record.uncompressedSize);
  }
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

std::optional<ReusableRecord> PreviousPackage::Match(
    const std::string& path, const std::function<void()>& betweenPieces) const {
  if (!Unchanged()) {
    return std::nullopt;
  }
  struct stat info {};
  // A file that claims no size may still have contents (/proc): only reading it tells.
  if (::stat(path.c_str(), &info) != 0 ||
      (info.st_size != 0 && (info.st_size > std::numeric_limits<std::int32_t>::max() ||
                             m_sizes.count(static_cast<std::int32_t>(info.st_size)) == 0))) {
    return std::nullopt;  // no record of that size: not worth reading the file twice
  }
  std::optional<SourceDigest> digest;
  try {
    digest = DigestSourceFile(path, betweenPieces);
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
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  while (count > 0) {
    const ssize_t got = ::pread(m_file.Get(), bytes, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    bytes += got;
    offset += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

bool PreviousPackage::CopyEntryData(
    const CachedRecord& record,
    const std::function<void(const std::uint8_t*, std::size_t)>& sink) const {
  std::array<std::uint8_t, package::kRecordSizesLength> sizes{};
  if (!Unchanged() || !ReadAt(record.offset, sizes.data(), sizes.size()) ||
      Int32At(sizes.data()) != record.uncompressedSize ||
      Int32At(sizes.data() + 4) != record.compressedSize) {
    return false;
  }
  std::vector<std::uint8_t> piece;
  try {
    piece.resize(
        std::min<std::size_t>(static_cast<std::size_t>(record.compressedSize), kSourcePieceBytes));
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::uint64_t offset = record.offset + package::kRecordSizesLength;
  std::size_t left = static_cast<std::size_t>(record.compressedSize);
  while (left > 0) {
    const std::size_t count = std::min(left, piece.size());
    if (!ReadAt(offset, piece.data(), count)) {
      return false;
    }
    sink(piece.data(), count);
    offset += count;
    left -= count;
  }
  // A change while the bytes were read shows in the modification time or size.
  return Unchanged();
}

}  // namespace tessor
