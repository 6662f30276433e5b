#include "core/packaging/CompressAhead.h"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <new>
#include <utility>

#include "core/cache/PreviousPackage.h"
#include "core/format/EntryDeflater.h"
#include "core/io/ReadableFile.h"
#include "core/io/SpillFile.h"
#include "core/records/MemoryRecordSink.h"
#include "core/records/RecordMaker.h"
#include "core/records/RecordPacing.h"
#include "core/source/SourcePieces.h"

namespace tessor {
namespace {

// Thrown out of a worker's piece loop when its item is no longer wanted.
struct NoLongerWanted {};

// Files looked at per turn of the worker that sizes: enough to keep the lock quiet, few enough
// that the others soon have work.
constexpr std::size_t kSizingBatch = 256;

// The most memory a step's own whole-buffer compression may take beside the budget: a larger
// item not yet started is handed to a worker, whose memory the budget counts.
constexpr std::size_t kLargestMadeAtStep = std::size_t{16} << 20;

}  // namespace

std::size_t AheadBytesFor(std::uint64_t sizeBytes, Compressor compressor) {
  const auto size = static_cast<std::size_t>(sizeBytes);
  const auto piece =
      static_cast<std::size_t>(std::min<std::uint64_t>(sizeBytes, kSourcePieceBytes));
  const std::size_t heldSource = MethodFor(compressor, sizeBytes).wholeBuffer ? size : 0;
  return heldSource + LargestRecordFor(sizeBytes, compressor) + piece;
}

CompressAhead::CompressAhead(unsigned workers, std::size_t budgetBytes, bool digestSources,
                             const PreviousPackage* previous, Compressor compressor,
                             std::string spillBeside)
    : m_budgetBytes(budgetBytes),
      m_digestSources(digestSources || previous != nullptr),
      m_previous(previous),
      m_compressor(compressor),
      m_spillBeside(std::move(spillBeside)) {
#ifdef __GLIBC__
  // Blocks of 16 MiB and more go back to the system as soon as they are freed. Sources held
  // whole and their records come and go in every size on several threads; the heap would
  // otherwise keep what their peaks left between its live blocks, and the process would hold
  // some 90 MiB past what the budget counts (measured with fast on the benchmark's mixed
  // corpus). Smaller blocks stay in the heap, where reusing them costs no page faults.
  static std::once_flag largeBlocksMapped;
  std::call_once(largeBlocksMapped, [] { ::mallopt(M_MMAP_THRESHOLD, 16 << 20); });
#endif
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
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
    for (auto& [index, job] : m_jobs) {
      job->abandoned = true;
    }
  }
  m_workAvailable.notify_all();
  for (std::thread& worker : m_workers) {
    worker.join();
  }
}

void CompressAhead::Offer(std::int32_t first, const std::vector<std::string>& paths) {
  if (m_workers.empty() || paths.empty()) {
    return;
  }
  {
    const std::lock_guard lock(m_mutex);
    for (std::size_t k = 0; k < paths.size(); ++k) {
      OfferOne(first + static_cast<std::int32_t>(k), paths[k]);
    }
  }
  m_workAvailable.notify_all();
}

void CompressAhead::OfferOne(std::int32_t index, const std::string& path) {
  const auto found = m_jobs.find(index);
  if (found != m_jobs.end()) {
    if (found->second->path == path) {
      return;
    }
    Forget(found);
  }
  auto job = std::make_shared<Job>();
  job->index = index;
  job->path = path;
  m_unsized.push_back(job);
  m_jobs[index] = std::move(job);
}

std::optional<AheadRecord> CompressAhead::Take(
    std::int32_t index, const std::string& path,
    const std::function<void(std::uint64_t)>& whileWaiting) {
  std::unique_lock lock(m_mutex);
  if (m_takenBytes > 0) {
    // The record taken at the step before is written by now.
    m_heldBytes -= std::exchange(m_takenBytes, 0);
    WakeForRoom();
  }
  const auto found = m_jobs.find(index);
  if (found == m_jobs.end()) {
    return std::nullopt;
  }
  const JobPointer job = found->second;
  if (job->path != path) {
    Forget(found);
    return std::nullopt;
  }
  if (job->state == State::kQueued && MethodFor(m_compressor, job->sizeBytes).wholeBuffer &&
      job->needBytes > kLargestMadeAtStep) {
    // The step would hold this source whole beside everything the budget already holds.
    job->urgent = true;
    m_urgent = job;
    m_workAvailable.notify_all();
    while (job->state == State::kQueued && (Fits(*job) || CanMakeRoomFor(*job))) {
      if (!m_jobFinished.wait_for(lock, std::chrono::milliseconds(50),
                                  [&] { return job->state != State::kQueued; })) {
        lock.unlock();
        whileWaiting(0);
        lock.lock();
      }
    }
    if (m_urgent == job) {
      m_urgent.reset();  // nothing will make room for it: its step does it after all
    }
  }
  if (job->state == State::kUnsized || job->state == State::kSizing ||
      job->state == State::kQueued) {
    Forget(m_jobs.find(index));  // not started: the build is as quick doing it itself
    return std::nullopt;
  }
  while (job->state == State::kRunning || job->state == State::kSpilling) {
    if (!m_jobFinished.wait_for(lock, std::chrono::milliseconds(50), [&] {
          return job->state != State::kRunning && job->state != State::kSpilling;
        })) {
      lock.unlock();
      whileWaiting(job->bytesDeflated.load());
      lock.lock();
    }
  }
  std::optional<AheadRecord> record;
  std::optional<std::uint64_t> spillOffset;
  std::size_t spilledBytes = 0;
  if (job->state == State::kDone) {
    record = std::move(job->record);
    // Its room in the spill file is this caller's to give back once read.
    spillOffset = std::exchange(job->spillOffset, std::nullopt);
    spilledBytes = job->spilledBytes;
    // The budget counts the record until it is written: what it holds, or what reading it back
    // from the spill file will.
    if (m_waitingInMemory.erase(index) > 0) {
      m_waitingBytes -= job->reservedBytes;
    }
    m_takenBytes = spillOffset ? spilledBytes : std::exchange(job->reservedBytes, 0);
    m_heldBytes += spillOffset ? spilledBytes : 0;
  }
  Forget(m_jobs.find(index));
  lock.unlock();
  if (record && spillOffset) {
    try {
      record->entryData.resize(spilledBytes);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    if (!m_spill->ReadAt(*spillOffset, record->entryData.data(), spilledBytes)) {
      return std::nullopt;  // the step makes it again
    }
    m_spill->Release(*spillOffset, spilledBytes);
  }
  return record;
}

void CompressAhead::Forget(std::map<std::int32_t, JobPointer>::iterator found) {
  const JobPointer job = found->second;
  switch (job->state) {
    case State::kUnsized:  // still in m_unsized, which passes over it
    case State::kSizing:
    case State::kRunning:
    case State::kSpilling:
      job->abandoned = true;  // the worker releases what it holds when it notices
      break;
    case State::kQueued:
      Dequeue(job);
      break;
    case State::kDone:
      if (m_waitingInMemory.erase(job->index) > 0) {
        m_waitingBytes -= job->reservedBytes;
      }
      Release(*job);
      if (job->spillOffset && m_spill) {
        m_spill->Release(*job->spillOffset, job->spilledBytes);
      }
      break;
    case State::kFailed:
      break;
  }
  if (m_urgent == job) {
    m_urgent.reset();
  }
  m_jobs.erase(found);
  WakeForRoom();
}

void CompressAhead::WakeForRoom() {
  // Only a queued item can use room; with none, a wake would cost two switches an item for
  // nothing, and a rebuild's items take only some tens of microseconds each.
  if (!m_queued.empty()) {
    m_workAvailable.notify_all();
  }
}

void CompressAhead::Release(Job& job) {
  m_heldBytes -= job.reservedBytes;
  job.reservedBytes = 0;
  job.record.entryData = {};
}

void CompressAhead::Dequeue(const JobPointer& job) {
  m_queued.erase(job);
}

bool CompressAhead::Fits(const Job& job) const noexcept {
  return m_heldBytes + job.needBytes <= m_budgetBytes;
}

bool CompressAhead::CanMakeRoomFor(const Job& job) const noexcept {
  if (m_running > 0 || m_spilling > 0) {
    return true;  // what they hold comes free, or becomes a record that can be spilled
  }
  const std::size_t room = m_heldBytes < m_budgetBytes ? m_budgetBytes - m_heldBytes : 0;
  return !m_spillBroken && !m_spillBeside.empty() && m_waitingBytes >= job.needBytes - room;
}

void CompressAhead::Start(const JobPointer& job) {
  Dequeue(job);
  job->state = State::kRunning;
  job->reservedBytes = job->needBytes;
  m_heldBytes += job->reservedBytes;
  ++m_running;
  if (m_urgent == job) {
    m_urgent.reset();
    m_jobFinished.notify_all();  // its step waits to see it start
  }
}

CompressAhead::Task CompressAhead::NextTask() {
  Task task;
  // Sizes first: nothing can be weighed before they are known.
  if (!m_sizing) {
    while (!m_unsized.empty() && task.jobs.size() < kSizingBatch) {
      JobPointer job = std::move(m_unsized.front());
      m_unsized.pop_front();
      if (!job->abandoned) {
        job->state = State::kSizing;
        task.jobs.push_back(std::move(job));
      }
    }
    if (!task.jobs.empty()) {
      m_sizing = true;
      task.kind = Task::Kind::kSize;
      return task;
    }
  }
  const JobPointer candidate = m_urgent ? m_urgent : m_queued.empty() ? nullptr : *m_queued.begin();
  if (!candidate) {
    return task;
  }
  if (Fits(*candidate)) {
    Start(candidate);
    task.kind = Task::Kind::kMake;
    task.jobs.push_back(candidate);
    return task;
  }
  if (SpillFor(*candidate, task)) {
    return task;
  }
  // Meanwhile the largest that fits, so no core waits for the room a large item needs (an
  // urgent one still comes first as soon as it fits); those that do not fit are the few
  // largest of all.
  for (const JobPointer& job : m_queued) {
    if (Fits(*job)) {
      const JobPointer chosen = job;  // Start takes it out of the set
      Start(chosen);
      task.kind = Task::Kind::kMake;
      task.jobs.push_back(chosen);
      return task;
    }
  }
  return task;
}

bool CompressAhead::SpillFor(const Job& job, Task& task) {
  if (m_spillBroken || m_spillBeside.empty()) {
    return false;
  }
  const std::size_t room = m_heldBytes < m_budgetBytes ? m_budgetBytes - m_heldBytes : 0;
  const std::size_t needed = job.needBytes - room;
  if (m_waitingBytes < needed) {
    return false;  // items in progress hold the rest: spilling alone cannot make the room
  }
  if (!m_spill) {
    try {
      m_spill = std::make_unique<SpillFile>(m_spillBeside);
    } catch (...) {
      m_spillBroken = true;  // no file can be made there: records wait in memory instead
      return false;
    }
  }
  // The records whose steps are furthest away go first: the build needs them last.
  std::size_t freed = 0;
  while (freed < needed && !m_waitingInMemory.empty()) {
    const auto furthest = std::prev(m_waitingInMemory.end());
    const JobPointer waiting = furthest->second;
    m_waitingInMemory.erase(furthest);
    m_waitingBytes -= waiting->reservedBytes;
    freed += waiting->reservedBytes;
    waiting->state = State::kSpilling;
    waiting->spillOffset = m_spillEnd;
    waiting->spilledBytes = waiting->record.entryData.size();
    m_spillEnd += waiting->spilledBytes;
    task.jobs.push_back(waiting);
  }
  ++m_spilling;
  task.kind = Task::Kind::kSpill;
  return true;
}

void CompressAhead::Spill(const std::vector<JobPointer>& records,
                          std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  std::vector<bool> written(records.size(), false);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Job& job = *records[i];
    if (job.abandoned) {
      continue;
    }
    try {
      m_spill->WriteAt(*job.spillOffset, job.record.entryData.data(), job.spilledBytes);
      written[i] = true;
    } catch (...) {
      break;  // a full disk: the rest stay in memory
    }
  }
  lock.lock();
  for (std::size_t i = 0; i < records.size(); ++i) {
    Job& job = *records[i];
    if (job.abandoned) {
      Release(job);
      m_spill->Release(*job.spillOffset, job.spilledBytes);
      continue;
    }
    job.state = State::kDone;
    if (written[i]) {
      Release(job);
      Tell(Event::kSpilled, job.index);
    } else {
      m_spillBroken = true;
      job.spillOffset.reset();
      job.spilledBytes = 0;
      m_waitingInMemory[job.index] = records[i];
      m_waitingBytes += job.reservedBytes;
    }
  }
  --m_spilling;
  m_jobFinished.notify_all();
  m_workAvailable.notify_all();
}

void CompressAhead::Size(const std::vector<JobPointer>& batch, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  std::vector<std::optional<std::uint64_t>> sizes(batch.size());
  for (std::size_t i = 0; i < batch.size(); ++i) {
    struct stat info {};
    if (!batch[i]->abandoned && ::stat(batch[i]->path.c_str(), &info) == 0 &&
        S_ISREG(info.st_mode) && info.st_size >= 0) {
      sizes[i] = static_cast<std::uint64_t>(info.st_size);
    }
  }
  lock.lock();
  m_sizing = false;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    Job& job = *batch[i];
    if (job.abandoned) {
      continue;  // already out of the map
    }
    // Too large for the budget: done at its step, in pieces.
    if (!sizes[i] || AheadBytesFor(*sizes[i], m_compressor) > m_budgetBytes) {
      job.state = State::kFailed;  // not taken up: its step does it
      continue;
    }
    job.sizeBytes = *sizes[i];
    job.needBytes = AheadBytesFor(job.sizeBytes, m_compressor);
    job.state = State::kQueued;
    m_queued.insert(batch[i]);
  }
  m_workAvailable.notify_all();
}

void CompressAhead::Make(Job& job, std::unique_ptr<EntryDeflater>& deflater, AheadRecord& record) {
  // The worker stops at its next piece once the item is no longer wanted.
  class WorkerPacing final : public RecordPacing {
   public:
    WorkerPacing(Job& job, const std::atomic<bool>& stopping) : m_job(job), m_stopping(stopping) {}
    void BetweenPieces() override {
      if (m_job.abandoned || m_stopping) {
        throw NoLongerWanted{};
      }
    }
    void SourceBytesTaken(std::uint64_t bytes) override {
      BetweenPieces();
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
      RecordMaker(m_compressor, m_previous, m_digestSources, deflater).Make(source, sink, pacing);
  record.identity = made.identity;
  record.uncompressedSize = made.uncompressedSize;
  if (made.sourceDigest) {
    record.sourceDigest = *made.sourceDigest;
  }
  record.copied = made.copied;
}

void CompressAhead::Finish(const JobPointer& job, std::unique_ptr<EntryDeflater>& deflater,
                           std::unique_lock<std::mutex>& lock) {
  Tell(Event::kStarted, job->index);
  lock.unlock();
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
  --m_running;
  if (made && !job->abandoned) {
    job->record = std::move(record);
    // The reservation shrinks to what the record holds, so that other items can start.
    m_heldBytes -= job->reservedBytes;
    job->reservedBytes = job->record.entryData.capacity();
    m_heldBytes += job->reservedBytes;
    job->state = State::kDone;
    m_waitingInMemory[job->index] = job;
    m_waitingBytes += job->reservedBytes;
  } else {
    job->state = State::kFailed;
    Release(*job);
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

void CompressAhead::Work() {
  std::unique_ptr<EntryDeflater> deflater;
  std::unique_lock lock(m_mutex);
  for (;;) {
    Task task;
    m_workAvailable.wait(lock, [&] {
      if (m_stopping) {
        return true;
      }
      task = NextTask();
      return task.kind != Task::Kind::kNone;
    });
    if (m_stopping) {
      return;  // the wait saw the stop before it took any task
    }
    switch (task.kind) {
      case Task::Kind::kSize:
        Size(task.jobs, lock);
        break;
      case Task::Kind::kSpill:
        Spill(task.jobs, lock);
        break;
      case Task::Kind::kMake:
        Finish(task.jobs.front(), deflater, lock);
        break;
      case Task::Kind::kNone:
        break;
    }
  }
}

}  // namespace tessor
