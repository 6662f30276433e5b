/*
 * Compresses source files on worker threads before the build reaches them, holding the results in
 * memory within a byte budget. Offer files a path under an item's index; a worker first finds its
 * size, then makes the record once the budget has room. Take hands over a finished record, or
 * nothing, and then the build does the item itself. Job states and the budget change under
 * m_mutex, while file reading and compression run with it released.
 */
#include "core/build/CompressAhead.h"

#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <exception>

#include "core/format/EntryDeflater.h"
#include "core/cache/PreviousPackage.h"
#include "core/source/SourceDeflation.h"

namespace tessor {
namespace {

// Thrown out of a worker's piece loop when its item is no longer wanted.
struct NoLongerWanted {};

}  // namespace

// What one job may hold at once: zlib's upper bound for the compressed data, plus a source piece,
// which is no larger than the file itself.
std::size_t AheadBytesFor(std::uint64_t sizeBytes) noexcept {
  const auto size = static_cast<uLong>(sizeBytes);
  return static_cast<std::size_t>(compressBound(size)) +
         static_cast<std::size_t>(std::min<std::uint64_t>(sizeBytes, kSourcePieceBytes));
}

// A previous package turns source digests on even when digestSources is false.
CompressAhead::CompressAhead(unsigned workers, std::size_t budgetBytes, bool digestSources,
                             const PreviousPackage* previous)
    : m_budgetBytes(budgetBytes),
      m_digestSources(digestSources || previous != nullptr),
      m_previous(previous) {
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
    // Setting the flag under the lock keeps a worker from missing it between testing its wait
    // condition and going to sleep. Marking the jobs abandoned lets running ones stop at their
    // next check, which keeps the joins short.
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

void CompressAhead::Offer(std::int32_t index, const std::string& path) {
  if (m_workers.empty()) {
    return;
  }
  {
    const std::lock_guard lock(m_mutex);
    const auto found = m_jobs.find(index);
    if (found != m_jobs.end()) {
      // The same path offered again keeps the work already done; a different path replaces the
      // job.
      if (found->second->path == path) {
        return;
      }
      Forget(found);
    }
    auto job = std::make_shared<Job>();
    job->path = path;
    m_jobs[index] = std::move(job);
  }
  m_workAvailable.notify_one();
}

std::optional<AheadRecord> CompressAhead::Take(
    std::int32_t index, const std::string& path,
    const std::function<void(std::uint64_t)>& whileWaiting) {
  std::unique_lock lock(m_mutex);
  const auto found = m_jobs.find(index);
  if (found == m_jobs.end()) {
    return std::nullopt;
  }
  // This own reference keeps the job alive while the lock is released below.
  const std::shared_ptr<Job> job = found->second;
  if (job->path != path || job->state == State::kUnsized || job->state == State::kSizing ||
      job->state == State::kQueued) {
    Forget(found);  // not started: the build is as quick doing it itself
    return std::nullopt;
  }
  while (job->state == State::kRunning) {
    if (!m_jobFinished.wait_for(lock, std::chrono::milliseconds(50),
                                [&] { return job->state != State::kRunning; })) {
      // The callback runs unlocked, so that the worker can meanwhile take the lock and finish.
      lock.unlock();
      whileWaiting(job->bytesDeflated.load());
      lock.lock();
    }
  }
  std::optional<AheadRecord> record;
  if (job->state == State::kDone) {
    // Moved out before Forget, whose Release clears the job's entry data.
    record = std::move(job->record);
  }
  Forget(m_jobs.find(index));
  return record;
}

// The caller holds m_mutex. A running job leaves the map at once, but its reservation counts until
// its worker releases it.
void CompressAhead::Forget(std::map<std::int32_t, std::shared_ptr<Job>>::iterator found) {
  Job& job = *found->second;
  if (job.state == State::kRunning || job.state == State::kSizing) {
    job.abandoned = true;  // the worker releases what it holds when it notices
  } else {
    Release(job);
  }
  m_jobs.erase(found);
  m_workAvailable.notify_all();  // room in the budget may let another item start
}

void CompressAhead::Release(Job& job) {
  m_heldBytes -= job.reservedBytes;
  // Zeroed so that a second Release takes nothing more off m_heldBytes.
  job.reservedBytes = 0;
  job.record.entryData = {};
}

// Called with m_mutex held; it changes the chosen job's state before returning, so no two workers
// get the same one. Unsized jobs go first, in index order. Then comes the largest queued job that
// fits: with room for either 10 MB or 40 MB, the 40 MB one starts. Null means nothing can start
// now.
std::shared_ptr<CompressAhead::Job> CompressAhead::NextJob() {
  std::shared_ptr<Job> best;
  for (const auto& [index, job] : m_jobs) {
    if (job->state == State::kUnsized) {
      // The nearest item not yet looked at: nothing can be weighed before its size is known.
      job->state = State::kSizing;
      return job;
    }
    if (job->state == State::kQueued &&
        m_heldBytes + AheadBytesFor(job->sizeBytes) <= m_budgetBytes &&
        (!best || job->sizeBytes > best->sizeBytes)) {
      best = job;
    }
  }
  if (best) {
    best->state = State::kRunning;
    best->reservedBytes = AheadBytesFor(best->sizeBytes);
    m_heldBytes += best->reservedBytes;
  }
  return best;
}

// Runs without the lock and fills the worker's own record, not the job's. An unchanged source is
// copied from the previous package; otherwise it is deflated.
void CompressAhead::Make(Job& job, std::unique_ptr<EntryDeflater>& deflater, AheadRecord& record) {
  const auto checkWanted = [&] {
    if (job.abandoned || m_stopping) {
      throw NoLongerWanted{};
    }
  };
  if (m_previous != nullptr) {
    if (const std::optional<ReusableRecord> match =
            m_previous->Match(job.path, checkWanted, job.sizeBytes)) {
      record.entryData.reserve(static_cast<std::size_t>(match->record.compressedSize));
      if (m_previous->CopyEntryData(
              match->record, [&](const std::uint8_t* bytes, std::size_t count) {
                record.entryData.insert(record.entryData.end(), bytes, bytes + count);
              })) {
        record.identity = match->source;
        record.uncompressedSize = match->record.uncompressedSize;
        record.sourceDigest = match->record.sourceDigest;
        record.copied = true;
        return;
      }
      // A copy that failed midway may have left bytes, which must not precede the deflated data.
      record.entryData.clear();
    }
  }
  // Made at the first need and kept by the worker for its later jobs.
  if (!deflater) {
    deflater = std::make_unique<EntryDeflater>();
  }
  std::optional<Sha256> digest;
  if (m_digestSources) {
    digest.emplace();
  }
  // Reserving the bound up front spares the growing buffer repeated moves.
  record.entryData.reserve(compressBound(static_cast<uLong>(job.sizeBytes)));
  record.identity = DeflateSourceFile(
      job.path, *deflater, [&](std::int32_t size) { record.uncompressedSize = size; },
      [&](const std::uint8_t* bytes, std::size_t count) {
        record.entryData.insert(record.entryData.end(), bytes, bytes + count);
      },
      [&] {
        // Throwing from here breaks off a deflation in progress; Work catches it.
        checkWanted();
        job.bytesDeflated = deflater->Consumed();
      },
      digest ? &*digest : nullptr);
  if (digest) {
    record.sourceDigest = digest->Finish();
  }
}

// Enters and leaves with the lock held, but lets go of it for stat, which may be slow.
void CompressAhead::Size(Job& job, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  struct stat info {};
  const bool regular =
      ::stat(job.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0;
  lock.lock();
  if (job.abandoned) {
    return;  // already out of the map
  }
  const auto sizeBytes = static_cast<std::uint64_t>(info.st_size);
  // Too large for the budget: done at its step, in pieces.
  if (!regular || AheadBytesFor(sizeBytes) > m_budgetBytes) {
    // NextJob passes over failed jobs, so this one is not tried again, and Take answers nothing
    // for it.
    job.state = State::kFailed;  // not taken up: its step does it
    return;
  }
  job.sizeBytes = sizeBytes;
  job.state = State::kQueued;
}

void CompressAhead::Work() {
  std::unique_ptr<EntryDeflater> deflater;
  std::unique_lock lock(m_mutex);
  for (;;) {
    std::shared_ptr<Job> job;
    m_workAvailable.wait(lock, [&] { return m_stopping || (job = NextJob()) != nullptr; });
    if (m_stopping) {
      if (job) {
        Release(*job);
      }
      return;
    }
    if (job->state == State::kSizing) {
      Size(*job, lock);
      // The wait tests its condition before sleeping, so NextJob weighs the newly sized job at
      // once.
      continue;
    }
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
    // An abandoned job has left the map and nobody will take its record, so its reservation is
    // returned here.
    if (made && !job->abandoned) {
      job->record = std::move(record);
      job->state = State::kDone;
    } else {
      job->state = State::kFailed;
      Release(*job);
    }
    m_jobFinished.notify_all();
  }
}

}  // namespace tessor
