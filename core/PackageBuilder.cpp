#include "core/PackageBuilder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/CacheFolder.h"
#include "core/CompressAhead.h"
#include "core/EntryDeflater.h"
#include "core/Errors.h"
#include "core/FailureDescription.h"
#include "core/LittleEndian.h"
#include "core/Md5.h"
#include "core/PackageFormat.h"
#include "core/PreviousPackage.h"
#include "core/RecordCache.h"
#include "core/SafeFileWriter.h"
#include "core/Sha256.h"
#include "core/SourceDeflation.h"
#include "core/SourceIdentity.h"
#include "core/SourcePath.h"
#include "core/WriteTarget.h"

namespace tessor {

// What a build with the record cache keeps: the package it may copy records from, and the place
// and source digest of every record it writes, for the next build.
struct BuildCacheUse {
  CacheFolder folder;
  std::unique_ptr<PreviousPackage> previous;
  std::vector<CachedRecord> written;
};

namespace {

void WriteByte(SafeFileWriter& file, std::uint8_t value) {
  file.Write(&value, 1);
}

void WriteInt32(SafeFileWriter& file, std::int32_t value) {
  const std::array<std::uint8_t, 4> bytes = Int32Bytes(value);
  file.Write(bytes.data(), bytes.size());
}

std::uint8_t OptionFlag(bool optionOn, RandomGenerator& generator) {
  return optionOn ? package::kOptionOn
                  : static_cast<std::uint8_t>(generator.Below(package::kOptionOffDraws) + 1);
}

void WriteFiller(SafeFileWriter& file, std::size_t length, RandomGenerator& generator) {
  for (std::size_t i = 0; i < length; ++i) {
    WriteByte(file, static_cast<std::uint8_t>(generator.Below(package::kFillerByteDraws)));
  }
}

// Each field is written as soon as its value is known, and each option is read only after the
// field before it: the host may change an option between two reads.
std::int32_t WriteHeader(SafeFileWriter& file, const PathList& list, BuildHost& host,
                         RandomGenerator& generator) {
  WriteByte(file, package::kSignature);
  WriteByte(file, OptionFlag(host.UsePassword(), generator));
  const Md5Digest digest = Md5Of(host.PasswordText());
  file.Write(digest.data(), digest.size());
  WriteByte(file, OptionFlag(host.UseCryptography(), generator));
  WriteFiller(file, package::kFixedFillerLength, generator);
  const auto fillerLength = static_cast<std::uint8_t>(
      generator.Below(package::kVariableFillerDraws) + package::kMinVariableFiller);
  WriteByte(file, fillerLength);
  WriteFiller(file, fillerLength, generator);
  const std::int32_t itemCount = list.Count();
  WriteInt32(file, itemCount);
  return itemCount;
}

// Writes a record held whole; betweenPieces runs between pieces of its data, as writing tens of
// megabytes takes a noticeable moment.
void WriteRecord(SafeFileWriter& file, const AheadRecord& record,
                 const std::function<void()>& betweenPieces) {
  // The package stores the length as a signed 32-bit field; an output that does not fit
  // (only for incompressible inputs within a few bytes of 2 GiB) cannot be stored.
  if (record.entryData.size() >
      static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw EStreamError(kStreamGrowthMessage);
  }
  WriteInt32(file, record.uncompressedSize);
  WriteInt32(file, static_cast<std::int32_t>(record.entryData.size()));
  constexpr std::size_t kWritePiece = std::size_t{4} << 20;
  for (std::size_t done = 0; done < record.entryData.size(); done += kWritePiece) {
    file.Write(record.entryData.data() + done,
               std::min(kWritePiece, record.entryData.size() - done));
    betweenPieces();
  }
}

// Copies a record of the previous package into the package being written. false when the copy
// could not be made whole; the package is then as it was before the call.
bool CopyRecord(SafeFileWriter& file, const PreviousPackage& previous, const CachedRecord& record) {
  if (!file.CanPatch()) {
    // A device cannot take back half a record: hold it until it is read whole.
    AheadRecord held;
    held.uncompressedSize = record.uncompressedSize;
    if (!previous.CopyEntryData(record, [&](const std::uint8_t* bytes, std::size_t count) {
          held.entryData.insert(held.entryData.end(), bytes, bytes + count);
        })) {
      return false;
    }
    WriteRecord(file, held, [] {});
    return true;
  }
  const std::uint64_t start = file.Offset();
  WriteInt32(file, record.uncompressedSize);
  WriteInt32(file, record.compressedSize);
  if (previous.CopyEntryData(record, [&](const std::uint8_t* bytes, std::size_t count) {
        file.Write(bytes, count);
      })) {
    return true;
  }
  file.DropFrom(start);
  return false;
}

// Waits until the clock that stamps files has moved past time, so that anything written to the
// package from now on gets a later modification time than the one its cache records: an edit
// that keeps the size and fell into the same tick as the build's last write could not be seen
// otherwise. One tick is a few milliseconds; false when it takes far longer (a time stamp in the
// future, as a remote file system with another clock can give).
bool WaitForClockToPass(const struct timespec& time) {
  const auto passed = [&time] {
    struct timespec now {};
    return ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
           (now.tv_sec > time.tv_sec || (now.tv_sec == time.tv_sec && now.tv_nsec > time.tv_nsec));
  };
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (passed()) {
      return true;
    }
    const struct timespec pause { 0, 1'000'000 };
    ::nanosleep(&pause, nullptr);
  }
  return passed();
}

bool IsWriteFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EWriteError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// A package written over one of its own sources would destroy that source, and reading it would
// meet the package's lock: the clash is refused before anything is written, so the previous
// package and every source stay as they are.
void RefuseSourcesThatAreThePackage(const PathList& list, const std::string& packagePath,
                                    const std::string& sourceFolder) {
  const WriteTarget target(packagePath);
  const std::int32_t count = list.Count();
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string entry = list.PathAt(i);
    if (target.IsReadBy(SourcePathOf(entry, sourceFolder))) {
      throw CannotCreateFile(packagePath, "Entry " + std::to_string(i + 1) + " of the list, \"" +
                                              entry + "\", is the package being built");
    }
  }
}

}  // namespace

void PackageBuilder::LetHostHandleMessages() {
  try {
    m_host.HandlePendingMessages();
  } catch (...) {
    m_host.CommandFailedDuringBuild(std::current_exception());
  }
}

bool PackageBuilder::WriteEntry(SafeFileWriter& file, std::int32_t index, const std::string& path,
                                std::unique_ptr<EntryDeflater>& deflater, CompressAhead* ahead,
                                BuildCacheUse* cache, BuildOutcome& outcome) {
  // Asked often, passed on to the host about every 50 ms: enough for a window to stay painted,
  // rare enough to cost nothing.
  auto lastRepaint = std::chrono::steady_clock::now();
  const auto repaint = [this, &lastRepaint] {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRepaint >= std::chrono::milliseconds(50)) {
      lastRepaint = now;
      m_host.RepaintWhileBusy();
    }
  };
  // How much of the source is in, for a progress display that moves during one long file.
  const auto bytesRead = [this, &repaint](std::uint64_t bytes) {
    m_host.ItemBytesRead(bytes);
    repaint();
  };
  const std::uint64_t start = file.Offset();
  const auto remember = [&](std::int32_t uncompressedSize, const Sha256Digest& digest) {
    if (cache != nullptr) {
      const std::uint64_t dataLength = file.Offset() - start - package::kRecordSizesLength;
      cache->written.push_back(
          {start, uncompressedSize, static_cast<std::int32_t>(dataLength), digest});
    }
  };
  std::optional<AheadRecord> record;
  if (ahead != nullptr) {
    record = ahead->Take(index, path, bytesRead);
  }
  // One look, taken after the work ahead is over, tells both whether the item is there and
  // whether a record made ahead from this path was made from the file it names now.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    return false;
  }
  // Refused before the build began; here only when the list changed since (the window runs
  // commands between items) or a name was pointed at the package meanwhile.
  if (file.Holds(info)) {
    throw EFOpenError("Cannot open file \"" + FullPathForMessage(path) +
                      "\". It is the package being built");
  }
  if (!deflater) {
    deflater = std::make_unique<EntryDeflater>(m_resources.compressor);
  }
  if (record && SourceIdentity::Of(info) == record->identity) {
    WriteRecord(file, *record, repaint);
    remember(record->uncompressedSize, record->sourceDigest);
    outcome.recordsCopied += record->copied ? 1 : 0;
    return true;
  }
  record.reset();
  if (cache != nullptr && cache->previous) {
    // The digest is of the bytes as they are now: the copied record holds exactly those.
    const std::optional<ReusableRecord> match = cache->previous->Match(path, repaint);
    if (match && CopyRecord(file, *cache->previous, match->record)) {
      remember(match->record.uncompressedSize, match->record.sourceDigest);
      ++outcome.recordsCopied;
      return true;
    }
  }
  std::optional<Sha256> digest;
  if (cache != nullptr) {
    digest.emplace();
  }
  Sha256* const digestOrNull = digest ? &*digest : nullptr;
  std::int32_t uncompressedSize = 0;
  if (!file.CanPatch()) {
    // A device cannot go back to fill in the compressed size: hold the record until it ends.
    AheadRecord held;
    DeflateSourceFile(
        path, *deflater, [&](std::int32_t size) { held.uncompressedSize = size; },
        [&](const std::uint8_t* bytes, std::size_t count) {
          held.entryData.insert(held.entryData.end(), bytes, bytes + count);
          repaint();
        },
        [&] { bytesRead(deflater->Consumed()); }, digestOrNull);
    WriteRecord(file, held, repaint);
    uncompressedSize = held.uncompressedSize;
  } else {
    // The record goes out as it is produced; its compressed size is filled in at the end, so
    // memory does not grow with the file.
    std::uint64_t compressedSizeAt = 0;
    DeflateSourceFile(
        path, *deflater,
        [&](std::int32_t size) {
          uncompressedSize = size;
          WriteInt32(file, size);
          compressedSizeAt = file.Offset();
          WriteInt32(file, 0);
        },
        [&](const std::uint8_t* bytes, std::size_t count) {
          file.Write(bytes, count);
          repaint();
        },
        [&] { bytesRead(deflater->Consumed()); }, digestOrNull);
    if (deflater->Produced() >
        static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      throw EStreamError(kStreamGrowthMessage);
    }
    file.PatchInt32(compressedSizeAt, static_cast<std::int32_t>(deflater->Produced()));
  }
  if (digest) {
    remember(uncompressedSize, digest->Finish());
  }
  return true;
}

void PackageBuilder::StoreCache(const std::string& packagePath, std::uint64_t packageSize,
                                BuildCacheUse& cache) {
  const std::string cacheFile = cache.folder.FileFor(packagePath);
  try {
    // Taken after the rename, so the cache describes the file now in place. A file of another
    // size is not the one just written: it was replaced at once, and nothing may be copied from
    // it on the strength of this build's records.
    struct stat info {};
    if (::stat(packagePath.c_str(), &info) != 0) {
      throw CannotOpenFile(packagePath, errno);
    }
    if (!S_ISREG(info.st_mode)) {
      return;  // a device keeps nothing to copy from
    }
    if (static_cast<std::uint64_t>(info.st_size) != packageSize) {
      throw EFOpenError("The package \"" + AbsolutePackagePath(packagePath) +
                        "\" was replaced as soon as it was written");
    }
    if (!WaitForClockToPass(info.st_mtim)) {
      throw EFOpenError("The package \"" + AbsolutePackagePath(packagePath) +
                        "\" has a modification time in the future");
    }
    cache.folder.Store(RecordCache(AbsolutePackagePath(packagePath), SourceIdentity::Of(info),
                                   std::move(cache.written), m_resources.compressor));
  } catch (const std::exception& failure) {
    // The cache of the previous package no longer describes anything; best not to leave it.
    ::unlink(cacheFile.c_str());
    m_host.CacheNotWritten(failure.what());
  }
}

void PackageBuilder::OfferItemsAfter(std::int32_t index, std::int32_t itemCount,
                                     const std::string& sourceFolder, CompressAhead& ahead,
                                     std::optional<std::uint64_t>& offeredRevision) {
  // Read on this thread, as the list may change whenever messages are handled; an item whose
  // path changes by its step is simply done again there.
  const std::optional<std::uint64_t> revision = m_list.Revision();
  // In 64 bits: the reach may be the whole range of an int32.
  const std::int64_t reach = std::int64_t{index} + 1 + m_resources.lookAheadItems;
  const auto end =
      static_cast<std::int32_t>(std::min<std::int64_t>({itemCount, m_list.Count(), reach}));
  std::int32_t first = index + 1;
  if (revision && revision == offeredRevision) {
    // The round before, one step back, offered every item but the one now in reach with the
    // paths the list still holds.
    first = static_cast<std::int32_t>(
        std::max<std::int64_t>(first, std::min<std::int64_t>(reach - 1, end)));
  }
  std::vector<std::string> paths;
  for (std::int32_t j = first; j < end; ++j) {
    paths.push_back(SourcePathOf(m_list.PathAt(j), sourceFolder));
  }
  ahead.Offer(first, paths);
  offeredRevision = revision;
}

BuildOutcome PackageBuilder::Run() {
  m_report.ClearReport();
  BuildOutcome outcome;
  if (m_list.Count() == 0) {
    m_report.AppendEmptyListLines();
    return outcome;
  }
  const std::optional<std::string> packagePath = m_host.ChoosePackagePath();
  if (!packagePath) {
    outcome.kind = BuildOutcome::Kind::kCancelled;
    return outcome;
  }

  std::string source;  // the item's source while its step reads it
  try {
    const std::string sourceFolder = m_host.SourceFolder();
    RefuseSourcesThatAreThePackage(m_list, *packagePath, sourceFolder);
    m_generator.Reseed();
    // Opened before the writer takes the path, which may empty a file it must write in place.
    std::unique_ptr<BuildCacheUse> cache;
    if (m_resources.recordCacheFolder) {
      cache.reset(new BuildCacheUse{CacheFolder(*m_resources.recordCacheFolder), nullptr, {}});
      cache->previous = PreviousPackage::Open(cache->folder, *packagePath, m_resources.compressor);
    }
    std::uint64_t packageSize = 0;
    {
      SafeFileWriter file(*packagePath);
      const std::int32_t itemCount = WriteHeader(file, m_list, m_host, m_generator);
      m_host.SetProgressMaximum(itemCount - 1);
      // Declared after the file, so the workers stop before the file is dropped.
      std::unique_ptr<EntryDeflater> deflater;
      std::unique_ptr<CompressAhead> ahead;
      std::optional<std::uint64_t> offeredRevision;  // of the list at the last offers
      if (m_resources.workers > 1) {
        ahead = std::make_unique<CompressAhead>(
            m_resources.workers, m_resources.aheadBudgetBytes, cache != nullptr,
            cache ? cache->previous.get() : nullptr, m_resources.compressor, *packagePath);
        OfferItemsAfter(-1, itemCount, sourceFolder, *ahead, offeredRevision);
      }
      for (std::int32_t i = 0; i < itemCount; ++i) {
        if (m_host.InterruptRequested()) {
          outcome.kind = BuildOutcome::Kind::kInterrupted;
          return outcome;  // the writer drops its temporary file
        }
        // The report names the entry as the list holds it; the file is looked for where the
        // host says relative entries live.
        const std::string entry = m_list.PathAt(i);
        source = SourcePathOf(entry, sourceFolder);
        if (!WriteEntry(file, i, source, deflater, ahead.get(), cache.get(), outcome)) {
          m_report.AppendLine(entry);
          ++outcome.missingItems;
        }
        source.clear();
        LetHostHandleMessages();
        m_host.SetProgress(i);
        LetHostHandleMessages();
        if (ahead) {
          OfferItemsAfter(i, itemCount, sourceFolder, *ahead, offeredRevision);
        }
      }
      if (m_host.InterruptRequested()) {
        outcome.kind = BuildOutcome::Kind::kInterrupted;
        return outcome;
      }
      ahead.reset();
      deflater.reset();
      packageSize = file.Offset();
      file.Commit();
    }
    outcome.packageWritten = true;
    if (cache) {
      StoreCache(*packagePath, packageSize, *cache);
    }
    m_report.AppendLine(SummaryLine(outcome.missingItems));
    outcome.kind = BuildOutcome::Kind::kCompleted;
    if (m_host.UseAutosave()) {
      m_host.Autosave(m_host.CurrentPackagePath());
    }
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    const FailureDescription failure = DescribeFailure(error);
    outcome.kind = BuildOutcome::Kind::kFailed;
    outcome.failureLine = FailureLine(failure.className, failure.message);
    outcome.failureMessage = failure.message;
    if (IsWriteFailure(error)) {
      // An autosave's file is the host's; the builder only knows its own.
      outcome.failedFile = outcome.packageWritten ? std::string() : *packagePath;
    } else {
      outcome.failedFile = source;
    }
    m_report.AppendLine(outcome.failureLine);
  }
  return outcome;
}

}  // namespace tessor
