#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/Allocation.h"
#include "core/base/Sha256.h"
#include "core/format/Compressor.h"
#include "core/format/EntryDeflater.h"
#include "core/source/SourceIdentity.h"

namespace tessor {

class PreviousPackage;
class SpillFile;

// A record computed ahead of its step: the source's uncompressed size and its entry data.
struct AheadRecord {
  SourceIdentity identity;  // of the file as it was read
  std::int32_t uncompressedSize = 0;
  std::vector<std::uint8_t, LargePageAllocator<std::uint8_t>> entryData;
  Sha256Digest sourceDigest{};  // of the bytes the record holds, when asked for
  bool copied = false;          // taken from the previous package rather than deflated
};

// Worker threads that read and compress the items a build will reach, while the build writes
// the current one. The build stays the only judge of what goes into the package: it offers
// items (index and path, read from the list on its own thread), and at an item's step it takes
// the record computed ahead only if it was made from the same path; it then checks the file's
// identity itself. Anything that failed ahead is simply not offered back: the build does the
// item again at its step, where the failure belongs.
//
// The build may offer its whole list at once. The workers first learn the sizes of the files
// offered (one of them at a time, in batches, so the others can already start), then make the
// largest first, wherever they stand in the list: a large file late in the list would otherwise
// be started when the build is almost done and leave the other cores idle behind it.
//
// Bytes held by items in progress and by finished records not yet taken stay under the budget;
// an item that alone would pass it is never done ahead. When a record waiting for its step
// keeps a larger item from starting, the records whose steps are furthest away go to a spill
// file beside the package until the item fits; where no such file can be made, the item waits
// or is done at its step.
//
// With digestSources each record carries the digest of its source bytes; with a previous
// package a worker first looks there for a record of the same bytes and copies it.
class CompressAhead {
 public:
  // spillBeside names the package: the spill file goes into its folder; empty, nothing is
  // spilled.
  CompressAhead(unsigned workers, std::size_t budgetBytes, bool digestSources = false,
                const PreviousPackage* previous = nullptr,
                Compressor compressor = Compressor::kZlib, std::string spillBeside = {});
  CompressAhead(const CompressAhead&) = delete;
  CompressAhead& operator=(const CompressAhead&) = delete;
  // Stops the workers (each at its next piece; a whole-buffer compression in progress ends
  // first) and drops every record.
  ~CompressAhead();

  // Offers paths[k] as the item at first + k for each k; an offer of the same path again changes
  // nothing, another path replaces the earlier offer. A path that names no regular file, or one
  // too large for the budget, is not taken up. The files are looked at by a worker, not by the
  // caller. The workers see all the offers before they choose, so the largest is started first
  // however late it stands.
  void Offer(std::int32_t first, const std::vector<std::string>& paths);
  // The record of index if it was computed from path. Waits while it is in progress, calling
  // whileWaiting about every 50 ms with how many of the source's bytes the worker has taken in
  // so far. nullopt when it never started, failed or came from another path; the offer is
  // forgotten either way. An item not yet started that the caller could only make by holding
  // its whole source in memory, beside the budget, is started first and waited for instead.
  std::optional<AheadRecord> Take(std::int32_t index, const std::string& path,
                                  const std::function<void(std::uint64_t)>& whileWaiting);

  // What the workers do, told from their threads as they do it; for tests and diagnostics.
  // kFinished is told for every item a worker made or failed to make.
  enum class Event { kStarted, kFinished, kSpilled };
  using Observer = std::function<void(Event, std::int32_t index)>;
  // Set before the first offer. The observer is called with the workers' lock held: it must
  // not call back into this object.
  void Observe(Observer observer) { m_observer = std::move(observer); }

 private:
  // kUnsized: offered, not yet looked at; kSizing: a worker is looking at its file; kSpilling:
  // finished, its record on the way to the spill file.
  enum class State { kUnsized, kSizing, kQueued, kRunning, kDone, kSpilling, kFailed };
  struct Job {
    std::int32_t index = 0;
    std::string path;
    std::uint64_t sizeBytes = 0;
    std::size_t needBytes = 0;      // AheadBytesFor its size
    std::size_t reservedBytes = 0;  // of the budget: while running its need, then its record's
    State state = State::kUnsized;
    bool urgent = false;  // its step waits for it
    // Replaced or forgotten while sizing, running or spilling: the worker stops at its next
    // piece and drops it.
    std::atomic<bool> abandoned{false};
    std::atomic<std::uint64_t> bytesDeflated{0};  // of the source, while it runs
    AheadRecord record;
    std::optional<std::uint64_t> spillOffset;  // where its entry data waits, once spilled
    std::size_t spilledBytes = 0;
  };
  using JobPointer = std::shared_ptr<Job>;
  // Queued jobs, largest first, then in list order.
  struct LargestFirst {
    bool operator()(const JobPointer& a, const JobPointer& b) const noexcept {
      return a->sizeBytes != b->sizeBytes ? a->sizeBytes > b->sizeBytes : a->index < b->index;
    }
  };
  // What a worker does next.
  struct Task {
    enum class Kind { kNone, kSize, kSpill, kMake } kind = Kind::kNone;
    std::vector<JobPointer> jobs;  // the batch to size, the records to spill, or the one to make
  };

  void Work();
  // Each under m_mutex.
  void OfferOne(std::int32_t index, const std::string& path);
  Task NextTask();
  bool Fits(const Job& job) const noexcept;
  bool SpillFor(const Job& job, Task& task);
  void Start(const JobPointer& job);
  void Forget(std::map<std::int32_t, JobPointer>::iterator job);
  void Release(Job& job);
  void Dequeue(const JobPointer& job);
  // Wakes the workers when room that came free may let a queued item start.
  void WakeForRoom();
  // Whether an urgent job that does not fit yet will: something runs or is being spilled, or
  // can be spilled to make room.
  bool CanMakeRoomFor(const Job& job) const noexcept;

  // Each takes and gives back lock around its work.
  void Size(const std::vector<JobPointer>& batch, std::unique_lock<std::mutex>& lock);
  void Spill(const std::vector<JobPointer>& records, std::unique_lock<std::mutex>& lock);
  void Finish(const JobPointer& job, std::unique_ptr<EntryDeflater>& deflater,
              std::unique_lock<std::mutex>& lock);
  // Copies or deflates job's source into record; throws when the source fails or the job is
  // no longer wanted.
  void Make(Job& job, std::unique_ptr<EntryDeflater>& deflater, AheadRecord& record);
  void Tell(Event event, std::int32_t index) const;

  const std::size_t m_budgetBytes;
  const bool m_digestSources;
  const PreviousPackage* const m_previous;
  const Compressor m_compressor;
  const std::string m_spillBeside;
  Observer m_observer;
  std::mutex m_mutex;
  std::condition_variable m_workAvailable;
  std::condition_variable m_jobFinished;
  std::map<std::int32_t, JobPointer> m_jobs;
  std::deque<JobPointer> m_unsized;  // in the order offered
  bool m_sizing = false;             // one worker sizes at a time
  std::set<JobPointer, LargestFirst> m_queued;
  std::map<std::int32_t, JobPointer> m_waitingInMemory;  // finished, not yet spilled or taken
  std::size_t m_waitingBytes = 0;                        // what those hold
  JobPointer m_urgent;                                   // queued, and its step waits for it
  std::size_t m_heldBytes = 0;
  // Of m_heldBytes, the record the last Take handed out: the build holds it until it is
  // written, which is done by its next step.
  std::size_t m_takenBytes = 0;
  unsigned m_running = 0;   // jobs being made
  unsigned m_spilling = 0;  // spills under way
  std::unique_ptr<SpillFile> m_spill;
  bool m_spillTried = false;
  bool m_spillBroken = false;
  std::uint64_t m_spillEnd = 0;
  std::atomic<bool> m_stopping{false};
  std::vector<std::thread> m_workers;
};

// The memory a record of a source of that size may need while it is made: the piece being read
// and the entry data, which never exceeds the source by more than a few bytes per 16 KiB, and
// for a source compressed whole the source itself.
std::size_t AheadBytesFor(std::uint64_t sizeBytes, Compressor compressor = Compressor::kZlib);

}  // namespace tessor
