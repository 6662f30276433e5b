#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/ahead/AheadBytes.h"
#include "core/ahead/AheadJob.h"
#include "core/ahead/AheadPlan.h"
#include "core/ahead/AheadRecord.h"
#include "core/format/Compressor.h"
#include "core/format/EntryDeflater.h"
#include "core/io/WriteTarget.h"

namespace tessor {

class PieceWorkers;
class PreviousPackage;
class SpillFile;

// Worker threads that read and compress the items a build will reach, while the build writes
// the current one. The build stays the only judge of what goes into the package: it offers
// items (index and path, read from the list on its own thread), and at an item's step it takes
// the record computed ahead only if it was made from the same path; it then checks the file's
// identity itself. Anything that failed ahead is simply not offered back: the build does the
// item again at its step, where the failure belongs.
//
// Which item the workers take up, and what the budget allows, is the plan's (AheadPlan): the
// largest first, wherever they stand in the list; records past the budget in a spill file beside
// the package, where one can be made there; an item that alone would pass the budget is never
// done ahead. The workers do what the plan hands out, one lock over both.
//
// With digestSources each record carries the digest of its source bytes; with a previous
// package a worker first looks there for a record of the same bytes and copies it.
class CompressAhead {
 public:
  // spillBeside names the package: the spill file goes into its folder; empty, nothing is
  // spilled. pieceWorkers: where the compressors that work in pieces deflate them besides the
  // worker (they must outlive this object); nullptr, on the worker alone. readersOf: the file
  // whose readers TargetReadsOnceSized tells; nullopt, none.
  CompressAhead(unsigned workers, std::size_t budgetBytes, bool digestSources = false,
                const PreviousPackage* previous = nullptr,
                Compressor compressor = Compressor::kZlib, std::string spillBeside = {},
                PieceWorkers* pieceWorkers = nullptr,
                std::optional<WriteTarget> readersOf = std::nullopt);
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

  // The sizes the workers found of the items offered so far, the latest offer of each index
  // counted once; a path that names no regular file counts 0 bytes. Cheap: the workers look
  // at every offered file anyway, before they choose.
  struct SizedItems {
    std::uint64_t bytes = 0;
    std::size_t items = 0;
  };
  SizedItems Sized();

  // Whether an offered item's source is the file given as readersOf, as the worker that sized
  // it found; kUnknown for an item no worker looked at (none runs, or its offer was replaced).
  enum class TargetRead : std::uint8_t { kUnknown, kNo, kYes };
  // How many items offered wait to be looked at (replaced offers may count until passed over).
  std::size_t UnsizedCount();
  // Waits until fewer than count items wait to be looked at, or at most wait.
  void WaitForUnsizedBelow(std::size_t count, std::chrono::milliseconds wait);
  // Those findings by index, once the workers have sized every item offered so far. The build's
  // check of its inputs takes these instead of looking at every source again. Asked once:
  // later looks are not kept.
  std::vector<TargetRead> TargetReadsOnceSized();
  // The same, waiting at most wait for the sizing to end; nullopt, and nothing given up, while
  // it has not.
  std::optional<std::vector<TargetRead>> TargetReadsOnceSized(std::chrono::milliseconds wait);

  // What the workers do, told from their threads as they do it; for tests and diagnostics.
  // kFinished is told for every item a worker made or failed to make.
  enum class Event { kStarted, kFinished, kSpilled };
  using Observer = std::function<void(Event, std::int32_t index)>;
  // Set before the first offer. The observer is called with the workers' lock held: it must
  // not call back into this object.
  void Observe(Observer observer) { m_observer = std::move(observer); }

 private:
  using Job = AheadJob;

  void Work();
  // Each under m_mutex, which it gives back around its work.
  void RunTask(const AheadTask& task, std::unique_ptr<EntryDeflater>& deflater,
               std::unique_lock<std::mutex>& lock);
  void Size(const std::vector<AheadJobPointer>& batch, std::unique_lock<std::mutex>& lock);
  void Spill(const std::vector<AheadJobPointer>& records, std::unique_lock<std::mutex>& lock);
  void MakeRecord(const AheadJobPointer& job, std::unique_ptr<EntryDeflater>& deflater,
                  std::unique_lock<std::mutex>& lock);
  // Copies or deflates job's source into record; throws when the source fails or the job is
  // no longer wanted.
  void Make(Job& job, std::unique_ptr<EntryDeflater>& deflater, AheadRecord& record);
  // Under m_mutex, after the build changed the plan: gives the spill file's room back and wakes
  // the workers when the change left them something to do.
  void AfterBuildChange();
  void GiveBackSpillRoom() noexcept;
  void Tell(Event event, std::int32_t index) const;

  const bool m_digestSources;
  const PreviousPackage* const m_previous;
  const Compressor m_compressor;
  const std::string m_spillBeside;
  PieceWorkers* const m_pieceWorkers;
  const std::optional<WriteTarget> m_readersOf;
  Observer m_observer;
  std::mutex m_mutex;
  std::condition_variable m_workAvailable;
  std::condition_variable m_jobFinished;
  AheadPlan m_plan;
  // By index, kUnsized where none was found yet; sized items counted apart.
  static constexpr std::uint64_t kUnsized = ~std::uint64_t{0};
  std::vector<std::uint64_t> m_sizeOfIndex;
  std::size_t m_sizedItems = 0;
  std::vector<TargetRead> m_targetReads;  // by index, while kept
  bool m_keepTargetReads;
  std::uint64_t m_sizedBytes = 0;
  std::unique_ptr<SpillFile> m_spill;  // made when the plan first sends records out
  std::atomic<bool> m_stopping{false};
  std::vector<std::thread> m_workers;
};

}  // namespace tessor
