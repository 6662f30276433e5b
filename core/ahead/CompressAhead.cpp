/*
 * Makes a build's records on worker threads before the build reaches them. Offers go into the
 * plan; a worker sleeps until the plan has a task, then sizes a batch of files, writes finished
 * records to the spill file or makes one record. At an item's step, Take waits out a job in
 * progress, claims its record and reads it back if it was spilled. One mutex guards the plan and
 * the sizing results; it is let go while files are sized, written or compressed and while the
 * caller's callback runs. Results are reported to the plan under it, then both condition variables
 * are notified.
 */
#include "core/ahead/CompressAhead.h"

#include <sys/stat.h>

#include <chrono>
#include <exception>
#include <mutex>
#include <new>
#include <utility>

#include "core/cache/PreviousPackage.h"
#include "core/format/EntryDeflater.h"
#include "core/io/ReadableFile.h"
#include "core/io/SpillFile.h"
#include "core/io/WriteTarget.h"
#include "core/records/MemoryRecordSink.h"
#include "core/records/RecordMaker.h"
#include "core/records/RecordPacing.h"

namespace tessor {
namespace {

// Thrown out of a worker's piece loop when its item is no longer wanted.
struct NoLongerWanted {};

// The longest Take sleeps before it calls whileWaiting; a notification can end the wait sooner. A
// record that needs another 120 ms gives calls at about 50 and 100 ms, then is taken at 120.
constexpr auto kWaitingNews = std::chrono::milliseconds(50);

}  // namespace

// A previous package turns digests on even when the caller did not ask for them. The plan is told
// whether it can spill from m_spillBeside, not from the parameter, which has been moved from by
// then; that member must stay declared before m_plan.
CompressAhead::CompressAhead(unsigned workers, std::size_t budgetBytes, bool digestSources,
                             const PreviousPackage* previous, Compressor compressor,
                             std::string spillBeside, PieceWorkers* pieceWorkers,
                             std::optional<WriteTarget> readersOf)
    : m_digestSources(digestSources || previous != nullptr),
      m_previous(previous),
      m_compressor(compressor),
      m_spillBeside(std::move(spillBeside)),
      m_pieceWorkers(pieceWorkers),
      m_readersOf(std::move(readersOf)),
      m_plan(budgetBytes, compressor, !m_spillBeside.empty()),
      m_keepTargetReads(m_readersOf.has_value()) {
  try {
    for (unsigned i = 0; i < workers; ++i) {
      m_workers.emplace_back([this] { Work(); });
    }
  } catch (...) {
    // Fewer workers than asked (the system refused a thread): the build still works, items
    // that no worker took are done at their step.
  }
}

CompressAhead::~CompressAhead() {
  {
    // The flag is set under the mutex so that a worker which has just found nothing to do cannot
    // fall asleep after the notification and miss it. The joins come after the lock is given back,
    // since a worker needs it to report its last task and leave.
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_plan.AbandonAll();
  }
  m_workAvailable.notify_all();
  for (std::thread& worker : m_workers) {
    worker.join();
  }
}

void CompressAhead::Offer(std::int32_t first, const std::vector<std::string>& paths) {
  // Without workers nothing enters the plan, so Take finds no job and each item is made at its
  // step.
  if (m_workers.empty() || paths.empty()) {
    return;
  }
  {
    const std::lock_guard lock(m_mutex);
    for (std::size_t k = 0; k < paths.size(); ++k) {
      m_plan.Offer(first + static_cast<std::int32_t>(k), paths[k]);
    }
    GiveBackSpillRoom();  // of records whose offers were replaced
  }
  m_workAvailable.notify_all();
}

std::optional<AheadRecord> CompressAhead::Take(
    std::int32_t index, const std::string& path,
    const std::function<void(std::uint64_t)>& whileWaiting) {
  std::unique_lock lock(m_mutex);
  if (m_plan.StepBegins()) {
    AfterBuildChange();
  }
  const AheadJobPointer job = m_plan.Find(index, path);
  if (!job) {
    // A miss can change the plan too: Find forgets an offer made with another path, which may free
    // room for a waiting item.
    AfterBuildChange();
    return std::nullopt;
  }
  if (m_plan.HeldWholeAtStep(*job)) {
    m_plan.Hurry(job);
    m_workAvailable.notify_all();
    // The wait ends when a worker has started the job, and the loop below then waits for its
    // record, or when no room can come for it. In the latter case the job is handed over without a
    // record and the caller makes the item.
    while (m_plan.MayStart(*job)) {
      if (!m_jobFinished.wait_for(lock, kWaitingNews, [&] { return !job->Queued(); })) {
        lock.unlock();
        whileWaiting(0);
        lock.lock();
      }
    }
    m_plan.StopHurrying(*job);
  }
  while (job->InProgress()) {
    // The callback runs without the lock, so a slow one does not hold up the workers.
    if (!m_jobFinished.wait_for(lock, kWaitingNews, [&] { return !job->InProgress(); })) {
      lock.unlock();
      whileWaiting(job->bytesDeflated.load());
      lock.lock();
    }
  }
  // The lock has been held since the job was last seen not in progress, which HandOver requires;
  // no worker can start it in between.
  AheadHandover handover = m_plan.HandOver(job);
  AfterBuildChange();
  lock.unlock();
  if (handover.record && handover.spilled) {
    const SpillRegion& region = *handover.spilled;
    try {
      handover.record->entryData.resize(region.bytes);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    // m_spill is used without the lock here: a record waits on disk only after Spill has made the
    // file, and the pointer is not changed after that. A worker may be writing other records at
    // the same time.
    if (!m_spill->ReadAt(region.offset, handover.record->entryData.data(), region.bytes)) {
      return std::nullopt;  // the step makes it again
    }
    m_spill->Release(region.offset, region.bytes);
  }
  return std::move(handover.record);
}

void CompressAhead::AfterBuildChange() {
  GiveBackSpillRoom();
  // Only a change that leaves a task wakes them: a wake for nothing would cost two switches an
  // item, and a rebuild's items take only some tens of microseconds each.
  if (m_plan.HasTask()) {
    m_workAvailable.notify_all();
  }
}

void CompressAhead::GiveBackSpillRoom() noexcept {
  for (const SpillRegion& region : m_plan.TakeGivenBackSpill()) {
    // With no file made, a place is only a number in the plan's book and there is nothing on disk
    // to release.
    if (m_spill) {
      m_spill->Release(region.offset, region.bytes);
    }
  }
}

void CompressAhead::Work() {
  // Starts empty and is passed by reference down to RecordMaker, so a deflater put there serves
  // this worker's later items as well.
  std::unique_ptr<EntryDeflater> deflater;
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_workAvailable.wait(lock, [&] { return m_stopping || m_plan.HasTask(); });
    if (m_stopping) {
      return;
    }
    RunTask(m_plan.NextTask(), deflater, lock);
  }
}

void CompressAhead::RunTask(const AheadTask& task, std::unique_ptr<EntryDeflater>& deflater,
                            std::unique_lock<std::mutex>& lock) {
  switch (task.kind) {
    case AheadTask::Kind::kSize:
      Size(task.jobs, lock);
      break;
    case AheadTask::Kind::kSpill:
      Spill(task.jobs, lock);
      break;
    case AheadTask::Kind::kMake:
      MakeRecord(task.jobs.front(), deflater, lock);
      break;
    case AheadTask::Kind::kNone:
      break;
  }
}

void CompressAhead::Size(const std::vector<AheadJobPointer>& batch,
                         std::unique_lock<std::mutex>& lock) {
  // Copied under the lock, because TargetReadsOnceSized may clear the member while the files are
  // looked at.
  const bool judgeTargetReads = m_keepTargetReads;
  lock.unlock();
  std::vector<std::optional<std::uint64_t>> sizes(batch.size());
  std::vector<TargetRead> reads(batch.size(), TargetRead::kUnknown);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (batch[i]->abandoned) {
      continue;
    }
    struct stat info {};
    const PathLook look = LookAtPath(batch[i]->path, info);
    if (judgeTargetReads) {
      reads[i] = m_readersOf->IsReadBy(batch[i]->path, look) ? TargetRead::kYes : TargetRead::kNo;
    }
    if (look.file && S_ISREG(info.st_mode) && info.st_size >= 0) {
      sizes[i] = static_cast<std::uint64_t>(info.st_size);
    }
  }
  lock.lock();
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (batch[i]->abandoned) {
      continue;  // its replacement is sized in turn
    }
    const auto index = static_cast<std::size_t>(batch[i]->index);
    // Checked again: once the findings have been handed out, later ones are dropped. The flag
    // never goes back to true, so reads was filled if it is still set here.
    if (m_keepTargetReads) {
      if (m_targetReads.size() <= index) {
        m_targetReads.resize(index + 1, TargetRead::kUnknown);
      }
      m_targetReads[index] = reads[i];
    }
    if (m_sizeOfIndex.size() <= index) {
      m_sizeOfIndex.resize(index + 1, kUnsized);
    }
    const std::uint64_t size = sizes[i].value_or(0);
    std::uint64_t& known = m_sizeOfIndex[index];
    // Keeps the totals to one size per index. If index 3 was sized at 100 bytes and its new offer
    // at 40, the sum goes down by 100 and up by 40, and the item count stays the same.
    if (known == kUnsized) {
      ++m_sizedItems;
    } else {
      m_sizedBytes -= known;
    }
    known = size;
    m_sizedBytes += size;
  }
  m_plan.Sized(batch, sizes);
  m_workAvailable.notify_all();
  m_jobFinished.notify_all();  // TargetReadsOnceSized may wait for these
}

std::size_t CompressAhead::UnsizedCount() {
  const std::lock_guard lock(m_mutex);
  return m_plan.UnsizedCount();
}

void CompressAhead::WaitForUnsizedBelow(std::size_t count, std::chrono::milliseconds wait) {
  std::unique_lock lock(m_mutex);
  if (m_workers.empty()) {
    return;
  }
  // A count of 0 can never be met, so the call then lasts the whole wait unless the object is
  // stopping.
  m_jobFinished.wait_for(lock, wait, [&] { return m_stopping || m_plan.UnsizedCount() < count; });
}

std::vector<CompressAhead::TargetRead> CompressAhead::TargetReadsOnceSized() {
  std::unique_lock lock(m_mutex);
  // With no worker the sizing would never end and the wait below would not return.
  if (m_workers.empty()) {
    return {};
  }
  m_jobFinished.wait(lock, [&] { return m_stopping || m_plan.AllSized(); });
  m_keepTargetReads = false;  // asked for once, at the build's start
  // The result reaches only to the highest index sized while findings were kept, and is empty when
  // no readersOf was given; callers must allow for indexes past its end.
  return std::exchange(m_targetReads, {});
}

std::optional<std::vector<CompressAhead::TargetRead>> CompressAhead::TargetReadsOnceSized(
    std::chrono::milliseconds wait) {
  std::unique_lock lock(m_mutex);
  if (m_workers.empty()) {
    return std::vector<TargetRead>{};
  }
  if (!m_jobFinished.wait_for(lock, wait, [&] { return m_stopping || m_plan.AllSized(); })) {
    return std::nullopt;
  }
  m_keepTargetReads = false;
  return std::exchange(m_targetReads, {});
}

CompressAhead::SizedItems CompressAhead::Sized() {
  const std::lock_guard lock(m_mutex);
  return {m_sizedBytes, m_sizedItems};
}

void CompressAhead::Spill(const std::vector<AheadJobPointer>& records,
                          std::unique_lock<std::mutex>& lock) {
  if (!m_spill) {
    try {
      m_spill = std::make_unique<SpillFile>(m_spillBeside);
    } catch (...) {
      // No file can be made there: nothing is written, and records wait in memory instead.
    }
  }
  // Another worker may make the file while this one writes.
  SpillFile* const file = m_spill.get();
  lock.unlock();
  std::vector<bool> written(records.size(), false);
  // Without a file the loop is skipped and every record is reported as not written.
  for (std::size_t i = 0; file != nullptr && i < records.size(); ++i) {
    const Job& job = *records[i];
    if (job.abandoned) {
      continue;
    }
    try {
      file->WriteAt(job.spilled->offset, job.record.entryData.data(), job.spilled->bytes);
      written[i] = true;
    } catch (...) {
      break;  // a full disk: the rest stay in memory
    }
  }
  lock.lock();
  for (const std::int32_t index : m_plan.Spilled(records, written)) {
    Tell(Event::kSpilled, index);
  }
  GiveBackSpillRoom();
  m_jobFinished.notify_all();
  m_workAvailable.notify_all();
}

void CompressAhead::Make(Job& job, std::unique_ptr<EntryDeflater>& deflater, AheadRecord& record) {
  // The worker stops at its next piece once the item is no longer wanted.
  class WorkerPacing final : public RecordPacing {
   public:
    WorkerPacing(Job& job, const std::atomic<bool>& stopping) : m_job(job), m_stopping(stopping) {}
    // The exception unwinds through RecordMaker to MakeRecord, which treats it like any other
    // failure.
    void BetweenPieces() override {
      if (m_job.abandoned || m_stopping) {
        throw NoLongerWanted{};
      }
    }
    void SourceBytesTaken(std::uint64_t bytes) override {
      BetweenPieces();
      // The total so far, not an increment; Take reads it without the lock to report progress.
      m_job.bytesDeflated = bytes;
    }

   private:
    Job& m_job;
    const std::atomic<bool>& m_stopping;
  };
  WorkerPacing pacing(job, m_stopping);
  MemoryRecordSink sink(record.entryData);
  // The worker that sized the job found a regular file there.
  const OpenedFile source =
      OpenRegularFileWithInfo(job.path, ReadLock::kShared, EarlierLook::kRegularFile);
  const MadeRecord made =
      RecordMaker(m_compressor, m_previous, m_digestSources, deflater, m_pieceWorkers)
          .Make(source, sink, pacing);
  record.identity = made.identity;
  record.uncompressedSize = made.uncompressedSize;
  if (made.sourceDigest) {
    record.sourceDigest = *made.sourceDigest;
  }
  record.copied = made.copied;
}

void CompressAhead::MakeRecord(const AheadJobPointer& job, std::unique_ptr<EntryDeflater>& deflater,
                               std::unique_lock<std::mutex>& lock) {
  // NextTask has already taken the job off the queue, so this lets Take go on to wait for the
  // record at once instead of sleeping out its 50 ms.
  if (job->urgent) {
    m_jobFinished.notify_all();  // its step waits to see it start
  }
  Tell(Event::kStarted, job->index);
  lock.unlock();
  // Filled without the lock and moved into the plan only when complete, so a half-made record is
  // never handed out.
  AheadRecord record;
  bool made = false;
  try {
    Make(*job, deflater, record);
    made = true;
  } catch (...) {
    // Whatever went wrong here is not reported: the build redoes the item at its step, where
    // the failure belongs.
  }
  lock.lock();
  if (made) {
    m_plan.Made(job, std::move(record));
  } else {
    m_plan.Failed(job);
  }
  Tell(Event::kFinished, job->index);
  m_jobFinished.notify_all();
  m_workAvailable.notify_all();
}

void CompressAhead::Tell(Event event, std::int32_t index) const {
  if (m_observer) {
    m_observer(event, index);
  }
}

}  // namespace tessor
