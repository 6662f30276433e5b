#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ahead/AheadBudget.h"
#include "core/ahead/AheadJob.h"
#include "core/ahead/AheadRecord.h"
#include "core/ahead/SpillBook.h"
#include "core/format/Compressor.h"

namespace tessor {

// What a worker does next.
struct AheadTask {
  enum class Kind { kNone, kSize, kSpill, kMake } kind = Kind::kNone;
  std::vector<AheadJobPointer> jobs;  // the batch to size, the records to spill, or the one to make
};

// What a step gets of the item made ahead for it.
struct AheadHandover {
  std::optional<AheadRecord> record;  // unset: not made ahead, the step makes it
  // Where the record's entry data waits on disk: to be read back into record, then given back.
  std::optional<SpillRegion> spilled;
};

// Which item the workers take up next, and what the memory they may hold allows. Holds no lock,
// starts no thread and opens no file: whoever runs it does the tasks it hands out and tells it
// how they went, all under one lock.
//
// The build may offer its whole list at once. The workers first learn the sizes of the files
// offered (one of them at a time, in batches, so the others can already start), then make the
// largest first, wherever they stand in the list: a large file late in the list would otherwise
// be started when the build is almost done and leave the other cores idle behind it.
//
// Bytes held by items in progress and by finished records not yet taken stay under the budget;
// an item that alone would pass it is never done ahead. When a record waiting for its step
// keeps a larger item from starting, the records whose steps are furthest away go to the spill
// file until the item fits; where there is no spill file, the item waits or is done at its step.
class AheadPlan {
 public:
  // Files sized per turn of the worker that sizes: enough to keep the lock quiet, few enough
  // that the others soon have work.
  static constexpr std::size_t kSizingBatch = 256;
  // The most memory a step's own whole-buffer compression may take beside the budget: a larger
  // item not yet started is handed to a worker, whose memory the budget counts.
  static constexpr std::size_t kLargestMadeAtStep = std::size_t{16} << 20;

  // canSpill: records may go to a spill file at all.
  AheadPlan(std::size_t budgetBytes, Compressor compressor, bool canSpill) noexcept;

  // The build's side.

  // Offers path as the item at index; the same path again changes nothing, another path
  // replaces the earlier offer. An item already found not worth doing ahead (no regular file,
  // or too large) is no longer held: offered again, it is sized again.
  void Offer(std::int32_t index, const std::string& path);
  // A step begins: the record handed out at the step before is written by now. Whether that
  // gave any room back.
  bool StepBegins() noexcept;
  // The item at index if it was offered with path; nullptr when it was not offered, or offered
  // with another path, which is forgotten then.
  AheadJobPointer Find(std::int32_t index, const std::string& path);
  // Whether the step would make job, not yet started, by holding its whole source in memory
  // beside everything the budget holds: better started by a worker first, and waited for.
  bool HeldWholeAtStep(const AheadJob& job) const noexcept;
  // Its step waits for job: it starts before any other as soon as it fits.
  void Hurry(const AheadJobPointer& job);
  // Whether job is queued and will start: it fits, or room for it is on its way (items in
  // progress end, or records can go to the spill file).
  bool MayStart(const AheadJob& job) const noexcept;
  // Nothing will make room for job: its step does it after all.
  void StopHurrying(const AheadJob& job) noexcept;
  // The step of job takes what was made for it, then the item is forgotten; job must not be in
  // progress. The record stays counted in the budget until the next step begins.
  AheadHandover HandOver(const AheadJobPointer& job);
  // The item at index is no longer wanted; a worker that has it in hand drops it.
  void Forget(std::int32_t index);
  // Every item is dropped: the workers stop at their next piece.
  void AbandonAll() noexcept;

  // The workers' side.

  // Whether NextTask would hand out anything now; asks only.
  bool HasTask() const;
  // Whether every item offered and still wanted has been sized.
  bool AllSized() const noexcept;
  // How many offered items wait to be sized; those replaced may count until passed over.
  std::size_t UnsizedCount() const noexcept { return m_unsized.size(); }
  AheadTask NextTask();
  // The sizes of a batch handed out to size, in its order; unset for a path that names no
  // regular file.
  void Sized(const std::vector<AheadJobPointer>& batch,
             const std::vector<std::optional<std::uint64_t>>& sizes);
  // job's record is made. False when the item was dropped meanwhile: the record is dropped too.
  bool Made(const AheadJobPointer& job, AheadRecord record);
  // job could not be made ahead: its step does it, and meets the failure there.
  void Failed(const AheadJobPointer& job);
  // The records of a spill task, and which of them were written to their places. Those not
  // written wait in memory again, and no record goes out after them. Returns the items whose
  // records now wait on disk.
  std::vector<std::int32_t> Spilled(const std::vector<AheadJobPointer>& records,
                                    const std::vector<bool>& written);

  // Places in the spill file no longer needed, each handed out once.
  std::vector<SpillRegion> TakeGivenBackSpill() noexcept { return m_spill.TakeGivenBack(); }
  const AheadBudget& Budget() const noexcept { return m_budget; }
  bool CanSpill() const noexcept { return m_spill.Open(); }

 private:
  using JobMap = std::map<std::int32_t, AheadJobPointer>;
  // Queued jobs, largest first, then in list order.
  struct LargestFirst {
    bool operator()(const AheadJobPointer& a, const AheadJobPointer& b) const noexcept {
      return a->sizeBytes != b->sizeBytes ? a->sizeBytes > b->sizeBytes : a->index < b->index;
    }
  };
  // What NextTask would do: size a batch, start job, or spill to make room for job.
  struct Choice {
    AheadTask::Kind kind = AheadTask::Kind::kNone;
    AheadJobPointer job;
  };

  Choice Choose() const;
  std::vector<AheadJobPointer> TakeSizingBatch();
  void Start(const AheadJobPointer& job);
  std::vector<AheadJobPointer> ChooseSpills(const AheadJob& job);
  bool SpillCanMakeRoomFor(const AheadJob& job) const noexcept;
  void Forget(JobMap::iterator found);
  // Gives back job's share of the budget and drops its record.
  void Release(AheadJob& job) noexcept;
  void WaitInMemory(const AheadJobPointer& job);
  void DropAbandonedUnsized() noexcept;

  const Compressor m_compressor;
  AheadBudget m_budget;
  SpillBook m_spill;
  JobMap m_jobs;
  std::deque<AheadJobPointer> m_unsized;  // in the order offered
  bool m_sizing = false;                  // one worker sizes at a time
  std::set<AheadJobPointer, LargestFirst> m_queued;
  JobMap m_waitingInMemory;  // finished, not yet spilled or taken
  AheadJobPointer m_urgent;  // queued, and its step waits for it
  unsigned m_running = 0;    // jobs being made
  unsigned m_spilling = 0;   // spill tasks under way
};

}  // namespace tessor
