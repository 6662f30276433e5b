#include "core/ahead/AheadPlan.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/ahead/AheadBytes.h"

namespace tessor {

AheadPlan::AheadPlan(std::size_t budgetBytes, Compressor compressor, bool canSpill) noexcept
    : m_compressor(compressor), m_budget(budgetBytes), m_spill(canSpill) {}

void AheadPlan::Offer(std::int32_t index, const std::string& path) {
  const auto found = m_jobs.find(index);
  if (found != m_jobs.end()) {
    if (found->second->path == path) {
      return;
    }
    Forget(found);
  }
  auto job = std::make_shared<AheadJob>();
  job->index = index;
  job->path = path;
  m_unsized.push_back(job);
  m_jobs[index] = std::move(job);
}

bool AheadPlan::StepBegins() noexcept {
  return m_budget.HandedOutWritten();
}

AheadJobPointer AheadPlan::Find(std::int32_t index, const std::string& path) {
  const auto found = m_jobs.find(index);
  if (found == m_jobs.end()) {
    return nullptr;
  }
  if (found->second->path != path) {
    Forget(found);
    return nullptr;
  }
  return found->second;
}

bool AheadPlan::HeldWholeAtStep(const AheadJob& job) const noexcept {
  return job.Queued() && MethodFor(m_compressor, job.sizeBytes).wholeBuffer &&
         job.needBytes > kLargestMadeAtStep;
}

void AheadPlan::Hurry(const AheadJobPointer& job) {
  job->urgent = true;
  m_urgent = job;
}

bool AheadPlan::MayStart(const AheadJob& job) const noexcept {
  if (!job.Queued()) {
    return false;
  }
  if (m_budget.Fits(job.needBytes) || m_running > 0 || m_spilling > 0) {
    return true;  // what those hold comes free, or becomes a record that can be spilled
  }
  return SpillCanMakeRoomFor(job);
}

void AheadPlan::StopHurrying(const AheadJob& job) noexcept {
  if (m_urgent.get() == &job) {
    m_urgent.reset();
  }
}

AheadHandover AheadPlan::HandOver(const AheadJobPointer& job) {
  AheadHandover handover;
  if (job->state == AheadJob::State::kDone) {
    handover.record = std::move(job->record);
    // Its room in the spill file is the step's to give back once read.
    handover.spilled = std::exchange(job->spilled, std::nullopt);
    if (m_waitingInMemory.erase(job->index) > 0) {
      m_budget.StopWaiting(job->reservedBytes);
    }
    // The budget counts the record until it is written: what it holds, or what reading it back
    // from the spill file will.
    if (handover.spilled) {
      m_budget.Hold(handover.spilled->bytes);
      m_budget.HandOut(handover.spilled->bytes);
    } else {
      m_budget.HandOut(std::exchange(job->reservedBytes, 0));
    }
  }
  // Handed over, or not started, which the build is as quick doing itself: done with either way.
  Forget(job->index);
  return handover;
}

void AheadPlan::Forget(std::int32_t index) {
  const auto found = m_jobs.find(index);
  if (found != m_jobs.end()) {
    Forget(found);
  }
}

void AheadPlan::Forget(JobMap::iterator found) {
  const AheadJobPointer job = found->second;
  switch (job->state) {
    case AheadJob::State::kUnsized:  // still in m_unsized, which passes over it
    case AheadJob::State::kSizing:
    case AheadJob::State::kRunning:
    case AheadJob::State::kSpilling:
      job->abandoned = true;  // the worker gives back what it holds when it tells how it went
      break;
    case AheadJob::State::kQueued:
      m_queued.erase(job);
      break;
    case AheadJob::State::kDone:
      if (m_waitingInMemory.erase(job->index) > 0) {
        m_budget.StopWaiting(job->reservedBytes);
      }
      Release(*job);
      if (job->spilled) {
        m_spill.GiveBack(*job->spilled);
      }
      break;
    case AheadJob::State::kFailed:
      break;
  }
  if (m_urgent == job) {
    m_urgent.reset();
  }
  m_jobs.erase(found);
  DropAbandonedUnsized();
}

void AheadPlan::AbandonAll() noexcept {
  for (auto& [index, job] : m_jobs) {
    job->abandoned = true;
  }
}

void AheadPlan::Release(AheadJob& job) noexcept {
  m_budget.Free(std::exchange(job.reservedBytes, 0));
  job.record.entryData = {};
}

void AheadPlan::DropAbandonedUnsized() noexcept {
  // The build forgets items in list order, the order they were offered in: those it passed
  // before they were sized stand at the front.
  while (!m_unsized.empty() && m_unsized.front()->abandoned) {
    m_unsized.pop_front();
  }
}

bool AheadPlan::AllSized() const noexcept {
  return !m_sizing && std::none_of(m_unsized.begin(), m_unsized.end(),
                                   [](const AheadJobPointer& job) { return !job->abandoned; });
}

bool AheadPlan::SpillCanMakeRoomFor(const AheadJob& job) const noexcept {
  // Otherwise items in progress hold the rest: spilling alone cannot make the room.
  return m_spill.Open() && m_budget.Waiting() >= m_budget.ShortOf(job.needBytes);
}

AheadPlan::Choice AheadPlan::Choose() const {
  // Sizes first: nothing can be weighed before they are known.
  if (!m_sizing && std::any_of(m_unsized.begin(), m_unsized.end(),
                               [](const AheadJobPointer& job) { return !job->abandoned; })) {
    return {AheadTask::Kind::kSize, nullptr};
  }
  const AheadJobPointer candidate = m_urgent           ? m_urgent
                                    : m_queued.empty() ? nullptr
                                                       : *m_queued.begin();
  if (!candidate) {
    return {};
  }
  if (m_budget.Fits(candidate->needBytes)) {
    return {AheadTask::Kind::kMake, candidate};
  }
  if (SpillCanMakeRoomFor(*candidate)) {
    return {AheadTask::Kind::kSpill, candidate};
  }
  // Meanwhile the largest that fits, so no core waits for the room a large item needs (an
  // urgent one still comes first as soon as it fits); those that do not fit are the few
  // largest of all.
  for (const AheadJobPointer& job : m_queued) {
    if (m_budget.Fits(job->needBytes)) {
      return {AheadTask::Kind::kMake, job};
    }
  }
  return {};
}

bool AheadPlan::HasTask() const {
  return Choose().kind != AheadTask::Kind::kNone;
}

AheadTask AheadPlan::NextTask() {
  const Choice choice = Choose();
  AheadTask task;
  task.kind = choice.kind;
  switch (choice.kind) {
    case AheadTask::Kind::kSize:
      task.jobs = TakeSizingBatch();
      break;
    case AheadTask::Kind::kMake:
      Start(choice.job);
      task.jobs.push_back(choice.job);
      break;
    case AheadTask::Kind::kSpill:
      task.jobs = ChooseSpills(*choice.job);
      break;
    case AheadTask::Kind::kNone:
      break;
  }
  return task;
}

std::vector<AheadJobPointer> AheadPlan::TakeSizingBatch() {
  std::vector<AheadJobPointer> batch;
  while (!m_unsized.empty() && batch.size() < kSizingBatch) {
    AheadJobPointer job = std::move(m_unsized.front());
    m_unsized.pop_front();
    if (!job->abandoned) {
      job->state = AheadJob::State::kSizing;
      batch.push_back(std::move(job));
    }
  }
  m_sizing = true;
  return batch;
}

void AheadPlan::Start(const AheadJobPointer& job) {
  m_queued.erase(job);
  job->state = AheadJob::State::kRunning;
  job->reservedBytes = job->needBytes;
  m_budget.Hold(job->reservedBytes);
  ++m_running;
  if (m_urgent == job) {
    m_urgent.reset();
  }
}

std::vector<AheadJobPointer> AheadPlan::ChooseSpills(const AheadJob& job) {
  const std::size_t needed = m_budget.ShortOf(job.needBytes);
  // The records whose steps are furthest away go first: the build needs them last.
  std::vector<AheadJobPointer> records;
  std::size_t freed = 0;
  while (freed < needed && !m_waitingInMemory.empty()) {
    const auto furthest = std::prev(m_waitingInMemory.end());
    const AheadJobPointer waiting = furthest->second;
    records.push_back(waiting);
    m_waitingInMemory.erase(furthest);
    m_budget.StopWaiting(waiting->reservedBytes);
    freed += waiting->reservedBytes;
    waiting->state = AheadJob::State::kSpilling;
    waiting->spilled = m_spill.Place(waiting->record.entryData.size());
  }
  ++m_spilling;
  return records;
}

void AheadPlan::Sized(const std::vector<AheadJobPointer>& batch,
                      const std::vector<std::optional<std::uint64_t>>& sizes) {
  m_sizing = false;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    AheadJob& job = *batch[i];
    if (job.abandoned) {
      continue;  // already forgotten
    }
    // Too large for the budget: done at its step, in pieces.
    if (!sizes[i] || AheadBytesFor(*sizes[i], m_compressor) > m_budget.Limit()) {
      // Not taken up: its step does it. Dropped at once, so that a list of a million missing
      // files does not keep a million jobs; an offer of it again is sized again.
      job.state = AheadJob::State::kFailed;
      const auto found = m_jobs.find(job.index);
      if (found != m_jobs.end() && found->second == batch[i]) {
        m_jobs.erase(found);
      }
      continue;
    }
    job.sizeBytes = *sizes[i];
    job.needBytes = AheadBytesFor(job.sizeBytes, m_compressor);
    job.state = AheadJob::State::kQueued;
    m_queued.insert(batch[i]);
  }
}

bool AheadPlan::Made(const AheadJobPointer& job, AheadRecord record) {
  if (job->abandoned) {
    Failed(job);
    return false;
  }
  --m_running;
  job->record = std::move(record);
  // The reservation shrinks to what the record holds, so that other items can start.
  m_budget.Free(job->reservedBytes);
  job->reservedBytes = job->record.entryData.capacity();
  m_budget.Hold(job->reservedBytes);
  job->state = AheadJob::State::kDone;
  WaitInMemory(job);
  return true;
}

void AheadPlan::Failed(const AheadJobPointer& job) {
  --m_running;
  job->state = AheadJob::State::kFailed;
  Release(*job);
}

void AheadPlan::WaitInMemory(const AheadJobPointer& job) {
  m_waitingInMemory[job->index] = job;
  m_budget.StartWaiting(job->reservedBytes);
}

std::vector<std::int32_t> AheadPlan::Spilled(const std::vector<AheadJobPointer>& records,
                                             const std::vector<bool>& written) {
  std::vector<std::int32_t> onDisk;
  onDisk.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    AheadJob& job = *records[i];
    if (job.abandoned) {
      Release(job);
      m_spill.GiveBack(*job.spilled);
      continue;
    }
    job.state = AheadJob::State::kDone;
    if (written[i]) {
      Release(job);
      onDisk.push_back(job.index);
    } else {
      m_spill.Close();
      job.spilled.reset();
      WaitInMemory(records[i]);
    }
  }
  --m_spilling;
  return onDisk;
}

}  // namespace tessor
