/*
 * Hashes package records in two forms, the inflated content through the reader and the raw stored
 * bytes from the source. Worker threads claim record indices from one shared counter and write
 * into a result vector sized beforehand, so the order of the result does not depend on scheduling.
 * Damage stays in the record's own entry, while any other exception is kept, stops the workers and
 * is rethrown to the caller.
 */
#include "core/verify/EntryDigests.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/base/OutOfMemoryBoundary.h"
#include "core/format/PackageFormatError.h"

namespace tessor {
namespace {

// The stored bytes are read in pieces of this size, so a record of any size costs one buffer.
constexpr std::size_t kStoredPieceSize = 256 * 1024;

Sha256Digest StoredDigest(const ByteSource& source, const RecordLocation& record,
                          std::vector<std::uint8_t>& buffer) {
  Sha256 digest;
  std::uint64_t at = record.offset;
  const std::uint64_t end = record.EndOffset();
  while (at < end) {
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - at));
    source.ReadAt(at, buffer.data(), piece);
    digest.Update(buffer.data(), piece);
    at += piece;
  }
  return digest.Finish();
}

void DigestOne(const PackageReader& reader, const ByteSource& source, std::size_t index,
               std::vector<std::uint8_t>& buffer, EntryDigest& entry) {
  try {
    Sha256 content;
    reader.InflateRecord(
        index, [&](const std::uint8_t* bytes, std::size_t count) { content.Update(bytes, count); });
    entry.content = content.Finish();
    // Inflation comes first, so a record that fails to inflate leaves both digests as they were
    // initialised.
    entry.stored = StoredDigest(source, reader.Records()[index], buffer);
  } catch (const EPackageFormatError& damage) {
    entry.problem = PackageProblem{damage.Offset(), damage.Detail()};
  }
}

}  // namespace

unsigned DefaultDigestWorkers() {
  return std::max(1u, std::thread::hardware_concurrency());
}

std::vector<EntryDigest> DigestEntries(const PackageReader& reader, const ByteSource& source,
                                       unsigned workers, const std::function<bool()>& stopped) {
  return WithOutOfMemoryAsFailure([&] {
    const std::size_t count = reader.Records().size();
    std::vector<EntryDigest> entries(count);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
      try {
        std::vector<std::uint8_t> buffer(kStoredPieceSize);
        // next++ gives each index to a single worker, so entries[i] needs no lock. A failure or a
        // stop is noticed only between records, and an index claimed at that moment is left
        // undone.
        for (std::size_t i = next++; i < count && !failed && !(stopped && stopped()); i = next++) {
          DigestOne(reader, source, i, buffer, entries[i]);
        }
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failureLock);
        if (!failure) {
          failure = std::current_exception();
        }
        failed = true;
      }
    };
    // The calling thread counts as one worker: 8 workers and 3 records start 2 more threads, while
    // 0 workers or 0 records still give 1.
    const std::size_t threads =
        std::min<std::size_t>(std::max(1u, workers), std::max<std::size_t>(count, 1));
    {
      // Joined on every path, also when starting a later thread fails.
      std::vector<std::jthread> pool;
      try {
        for (std::size_t t = 1; t < threads; ++t) {
          pool.emplace_back(work);
        }
      } catch (const std::system_error&) {
        // Fewer threads than asked still do all the work.
      }
      work();
    }
    // The pool's threads were joined at the end of the block above, so failure can be read without
    // its lock.
    if (failure) {
      std::rethrow_exception(failure);
    }
    return entries;
  });
}

}  // namespace tessor
