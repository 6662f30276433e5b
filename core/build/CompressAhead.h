#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/format/EntryDeflater.h"
#include "core/base/Sha256.h"
#include "core/source/SourceIdentity.h"

namespace tessor {

class PreviousPackage;

// A record computed ahead of its step: the source's uncompressed size and its entry data.
struct AheadRecord {
  SourceIdentity identity;  // of the file as it was read
  std::int32_t uncompressedSize = 0;
  std::vector<std::uint8_t> entryData;
  Sha256Digest sourceDigest{};  // of the bytes the record holds, when asked for
  bool copied = false;          // taken from the previous package rather than deflated
};

// Worker threads that read and deflate the items a build will reach soon, while the build
// writes the current one. The build stays the only judge of what goes into the package: it
// offers items (index and path, read from the list on its own thread), and at an item's step
// it takes the record computed ahead only if it was made from the same path; it then checks the
// file's identity itself. Anything that failed ahead is simply not offered back: the build does
// the item again at its step, where the failure belongs.
//
// Bytes held by items in progress and by finished records not yet taken stay under the budget;
// an item that alone would pass it is never done ahead. Among the items offered, the largest
// that fits starts first, so a large file does not leave the other cores idle behind it.
//
// With digestSources each record carries the digest of its source bytes; with a previous
// package a worker first looks there for a record of the same bytes and copies it.
class CompressAhead {
 public:
  CompressAhead(unsigned workers, std::size_t budgetBytes, bool digestSources = false,
                const PreviousPackage* previous = nullptr);
  CompressAhead(const CompressAhead&) = delete;
  CompressAhead& operator=(const CompressAhead&) = delete;
  // Stops the workers (each at its next piece) and drops every record.
  ~CompressAhead();

  // Offers the item at index; an offer of the same path again changes nothing, another path
  // replaces the earlier offer. A path that names no regular file, or one too large for the
  // budget, is not taken up. The file is looked at by a worker, not by the caller.
  void Offer(std::int32_t index, const std::string& path);
  // The record of index if it was computed from path. Waits while it is in progress, calling
  // whileWaiting about every 50 ms with how many of the source's bytes the worker has deflated
  // so far. nullopt when it never started, failed or came from another path; the offer is
  // forgotten either way.
  std::optional<AheadRecord> Take(std::int32_t index, const std::string& path,
                                  const std::function<void(std::uint64_t)>& whileWaiting);

 private:
  // kUnsized: offered, not yet looked at; kSizing: a worker is looking at its file.
  enum class State { kUnsized, kSizing, kQueued, kRunning, kDone, kFailed };
  struct Job {
    std::string path;
    std::uint64_t sizeBytes = 0;
    std::size_t reservedBytes = 0;
    State state = State::kUnsized;
    // Replaced or forgotten while sizing or running: the worker stops at its next piece and drops
    // it.
    std::atomic<bool> abandoned{false};
    std::atomic<std::uint64_t> bytesDeflated{0};  // of the source, while it runs
    AheadRecord record;
  };

  void Work();
  // Looks at job's file: queued with its size when a worker may take it up, failed otherwise.
  // Takes and gives back lock around the look.
  void Size(Job& job, std::unique_lock<std::mutex>& lock);
  // Copies or deflates job's source into record; throws when the source fails or the job is
  // no longer wanted.
  void Make(Job& job, std::unique_ptr<EntryDeflater>& deflater, AheadRecord& record);
  // Each under m_mutex.
  std::shared_ptr<Job> NextJob();
  void Forget(std::map<std::int32_t, std::shared_ptr<Job>>::iterator job);
  void Release(Job& job);

  const std::size_t m_budgetBytes;
  const bool m_digestSources;
  const PreviousPackage* const m_previous;
  std::mutex m_mutex;
  std::condition_variable m_workAvailable;
  std::condition_variable m_jobFinished;
  std::map<std::int32_t, std::shared_ptr<Job>> m_jobs;
  std::size_t m_heldBytes = 0;
  std::atomic<bool> m_stopping{false};
  std::vector<std::thread> m_workers;
};

// The memory a record of a source of that size may need while it is made: the piece being read
// and the entry data, which at level 9 never exceeds the source by more than a few bytes per
// 16 KiB.
std::size_t AheadBytesFor(std::uint64_t sizeBytes) noexcept;

}  // namespace tessor
