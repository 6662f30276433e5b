// The plan of the work ahead, driven by hand as the workers and the build drive it, with no
// thread and no file: which item starts, in which batches the files are sized, which records go
// to disk, and what the budget holds, checked against the test's own account of every item.
#include "core/ahead/AheadPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ahead/AheadBytes.h"
#include "core/format/Compressor.h"

namespace tessor {
namespace {

using Sizes = std::vector<std::optional<std::uint64_t>>;  // by index; unset: no regular file
using Kind = AheadTask::Kind;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::size_t kRoomyBudget = std::size_t{256} << 20;

std::string PathOf(std::int32_t index) {
  return "item" + std::to_string(index);
}

void OfferItems(AheadPlan& plan, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    plan.Offer(static_cast<std::int32_t>(i), PathOf(static_cast<std::int32_t>(i)));
  }
}

std::vector<std::int32_t> IndicesOf(const std::vector<AheadJobPointer>& jobs) {
  std::vector<std::int32_t> indices;
  for (const AheadJobPointer& job : jobs) {
    indices.push_back(job->index);
  }
  return indices;
}

Sizes SizesOf(const std::vector<AheadJobPointer>& jobs, const Sizes& sizes) {
  Sizes found;
  for (const AheadJobPointer& job : jobs) {
    found.push_back(sizes.at(static_cast<std::size_t>(job->index)));
  }
  return found;
}

// Answers size tasks from sizes until the plan hands out another kind of task, which it returns.
AheadTask SizeUntilOtherTask(AheadPlan& plan, const Sizes& sizes) {
  for (;;) {
    AheadTask task = plan.NextTask();
    if (task.kind != Kind::kSize) {
      return task;
    }
    plan.Sized(task.jobs, SizesOf(task.jobs, sizes));
  }
}

AheadRecord RecordOf(std::size_t bytes, std::uint8_t fill = 0) {
  AheadRecord record;
  record.entryData.assign(bytes, fill);
  return record;
}

// One worker that sizes and makes whatever the plan hands out, each record half its source;
// the items in the order they were started.
std::vector<std::int32_t> MakeOneAtATime(AheadPlan& plan, const Sizes& sizes) {
  std::vector<std::int32_t> started;
  for (AheadTask task = SizeUntilOtherTask(plan, sizes); task.kind != Kind::kNone;
       task = SizeUntilOtherTask(plan, sizes)) {
    EXPECT_EQ(task.kind, Kind::kMake);
    if (task.kind != Kind::kMake) {
      break;
    }
    const AheadJobPointer& job = task.jobs.front();
    started.push_back(job->index);
    plan.Made(job, RecordOf(static_cast<std::size_t>(job->sizeBytes / 2)));
  }
  return started;
}

TEST(AheadPlanTest, TheLargestStartsFirstWhereverItStands) {
  Sizes pastTheFirstBatch;
  std::vector<std::int32_t> backwards;
  for (std::int32_t i = 0; i < 300; ++i) {
    pastTheFirstBatch.push_back(1000 + 10 * i);
  }
  pastTheFirstBatch.push_back(3 * kMiB);
  for (std::int32_t i = 300; i >= 0; --i) {
    backwards.push_back(i);
  }
  const struct {
    const char* name;
    Sizes sizes;
    std::vector<std::int32_t> started;
  } cases[] = {
      {"largest last", {10, 20, 30, 40}, {3, 2, 1, 0}},
      {"largest in the middle", {10, 50, 20}, {1, 2, 0}},
      {"equal sizes in list order", {30, 30, 10, 30}, {0, 1, 3, 2}},
      {"largest past the first batch of sizes", pastTheFirstBatch, backwards},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AheadPlan plan(kRoomyBudget, Compressor::kZlib, false);
    OfferItems(plan, c.sizes.size());
    EXPECT_EQ(MakeOneAtATime(plan, c.sizes), c.started);
  }
}

// One worker sizes at a time, a batch per turn, while the others start on what is sized.
TEST(AheadPlanTest, FilesAreSizedInBatchesWhileTheOthersStart) {
  const std::size_t count = 2 * AheadPlan::kSizingBatch + 10;
  Sizes sizes;
  for (std::size_t i = 0; i < count; ++i) {
    sizes.push_back(1000 + i);
  }
  AheadPlan plan(kRoomyBudget, Compressor::kZlib, false);
  OfferItems(plan, count);

  const AheadTask first = plan.NextTask();
  ASSERT_EQ(first.kind, Kind::kSize);
  std::vector<std::int32_t> firstBatch(AheadPlan::kSizingBatch);
  for (std::size_t i = 0; i < firstBatch.size(); ++i) {
    firstBatch[i] = static_cast<std::int32_t>(i);
  }
  EXPECT_EQ(IndicesOf(first.jobs), firstBatch);
  // Nothing is sized yet, and the batch after waits for this one.
  EXPECT_FALSE(plan.HasTask());
  EXPECT_EQ(plan.NextTask().kind, Kind::kNone);

  plan.Sized(first.jobs, SizesOf(first.jobs, sizes));
  const AheadTask second = plan.NextTask();
  ASSERT_EQ(second.kind, Kind::kSize);  // sizes before anything else
  EXPECT_EQ(second.jobs.size(), AheadPlan::kSizingBatch);
  EXPECT_EQ(second.jobs.front()->index, static_cast<std::int32_t>(AheadPlan::kSizingBatch));
  const AheadTask meanwhile = plan.NextTask();
  ASSERT_EQ(meanwhile.kind, Kind::kMake);
  EXPECT_EQ(meanwhile.jobs.front()->index, firstBatch.back());

  plan.Sized(second.jobs, SizesOf(second.jobs, sizes));
  const AheadTask last = plan.NextTask();
  ASSERT_EQ(last.kind, Kind::kSize);
  EXPECT_EQ(last.jobs.size(), 10u);
  plan.Sized(last.jobs, SizesOf(last.jobs, sizes));
  const AheadTask largest = plan.NextTask();
  ASSERT_EQ(largest.kind, Kind::kMake);
  EXPECT_EQ(largest.jobs.front()->index, static_cast<std::int32_t>(count - 1));
}

// No core waits for the room a large item needs: a smaller item that fits starts meanwhile.
TEST(AheadPlanTest, WhileTheLargestWaitsForRoomASmallerOneStarts) {
  const Sizes sizes = {kMiB, 900'000, 1000};
  AheadPlan plan(AheadBytesFor(kMiB) + AheadBytesFor(1000), Compressor::kZlib, false);
  OfferItems(plan, sizes.size());
  const AheadTask first = SizeUntilOtherTask(plan, sizes);
  ASSERT_EQ(first.kind, Kind::kMake);
  ASSERT_EQ(first.jobs.front()->index, 0);
  const AheadTask meanwhile = plan.NextTask();
  ASSERT_EQ(meanwhile.kind, Kind::kMake);
  EXPECT_EQ(meanwhile.jobs.front()->index, 2);
  EXPECT_FALSE(plan.HasTask());
}

// Such items are left to their steps, which make them in pieces; the budget's own size is still
// taken up.
TEST(AheadPlanTest, AnItemTooLargeForTheBudgetOrNoFileIsNeverTakenUp) {
  const Sizes sizes = {5000, 5001, std::nullopt, 100};
  AheadPlan plan(AheadBytesFor(5000), Compressor::kZlib, true);
  OfferItems(plan, sizes.size());
  EXPECT_EQ(MakeOneAtATime(plan, sizes), (std::vector<std::int32_t>{0, 3}));
  EXPECT_FALSE(plan.HasTask());
  // Nothing is held for them any more: their steps find no item and make them themselves.
  for (const std::int32_t index : {1, 2}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(plan.Find(index, PathOf(index)));
  }
  // Offered again, they are looked at again.
  plan.Offer(2, PathOf(2));
  EXPECT_TRUE(plan.HasTask());
  EXPECT_FALSE(plan.AllSized());
}

// A step that would hold a large source whole beside the budget has a worker start it first,
// before larger items; one compressed in pieces is simply left to its step.
TEST(AheadPlanTest, AnItemHeldWholeJumpsTheQueueForItsStep) {
  const Sizes sizes = {9 * kMiB, 12 * kMiB, 10 * kMiB};
  const struct {
    Compressor compressor;
    bool hurried;
  } cases[] = {
      {Compressor::kFast, true}, {Compressor::kSmallest, true}, {Compressor::kZlib, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CompressorName(c.compressor));
    AheadPlan plan(kRoomyBudget, c.compressor, false);
    OfferItems(plan, sizes.size());
    const AheadTask busy = SizeUntilOtherTask(plan, sizes);
    ASSERT_EQ(busy.kind, Kind::kMake);
    ASSERT_EQ(busy.jobs.front()->index, 1);

    plan.StepBegins();
    const AheadJobPointer job = plan.Find(0, PathOf(0));
    ASSERT_TRUE(job);
    ASSERT_EQ(plan.HeldWholeAtStep(*job), c.hurried);
    if (c.hurried) {
      plan.Hurry(job);
      EXPECT_TRUE(plan.MayStart(*job));
      const AheadTask next = plan.NextTask();
      ASSERT_EQ(next.kind, Kind::kMake);
      EXPECT_EQ(next.jobs.front(), job);
      EXPECT_TRUE(job->InProgress());
    } else {
      EXPECT_FALSE(plan.HandOver(job).record);
      EXPECT_FALSE(plan.Find(0, PathOf(0)));
      const AheadTask next = plan.NextTask();
      ASSERT_EQ(next.kind, Kind::kMake);
      EXPECT_EQ(next.jobs.front()->index, 2);
    }
  }
}

// The step of an urgent item that does not fit waits only while something will make room:
// an item in progress that ends, or a waiting record that can go to disk.
TEST(AheadPlanTest, AnUrgentItemWaitsOnlyForRoomThatWillCome) {
  // Item 1 is made first and alone fits the budget; while it runs, or once its record waits,
  // item 0 does not fit beside it.
  const Sizes sizes = {9 * kMiB, 9 * kMiB + kMiB / 2};
  const struct {
    const char* name;
    bool firstMade;
    bool canSpill;
    bool mayStart;
    Kind next;
  } cases[] = {
      {"an item in progress will end", false, true, true, Kind::kNone},
      {"a waiting record can go to disk", true, true, true, Kind::kSpill},
      {"nothing will make room", true, false, false, Kind::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AheadPlan plan(AheadBytesFor(*sizes[1], Compressor::kFast), Compressor::kFast, c.canSpill);
    OfferItems(plan, sizes.size());
    const AheadTask first = SizeUntilOtherTask(plan, sizes);
    ASSERT_EQ(first.kind, Kind::kMake);
    ASSERT_EQ(first.jobs.front()->index, 1);
    if (c.firstMade) {
      ASSERT_TRUE(plan.Made(first.jobs.front(), RecordOf(5 * kMiB)));
    }
    const AheadJobPointer job = plan.Find(0, PathOf(0));
    ASSERT_TRUE(job);
    ASSERT_TRUE(plan.HeldWholeAtStep(*job));
    plan.Hurry(job);
    EXPECT_EQ(plan.MayStart(*job), c.mayStart);
    const AheadTask next = plan.NextTask();
    EXPECT_EQ(next.kind, c.next);
    if (next.kind == Kind::kSpill) {
      EXPECT_EQ(IndicesOf(next.jobs), std::vector<std::int32_t>{1});
    }
  }
}

// Three small records wait in memory when a large item comes that fits only once two of them
// are gone: the two whose steps are furthest go to disk, one after the other in the file.
class SpillScene {
 public:
  static constexpr std::size_t kRecordBytes = 1000;

  SpillScene() {
    OfferItems(m_plan, 3);
    std::vector<std::int32_t> made;
    for (AheadTask task = SizeUntilOtherTask(m_plan, m_sizes); task.kind == Kind::kMake;
         task = SizeUntilOtherTask(m_plan, m_sizes)) {
      const AheadJobPointer& job = task.jobs.front();
      made.push_back(job->index);
      m_plan.Made(job, RecordOf(kRecordBytes, static_cast<std::uint8_t>(job->index + 1)));
    }
    EXPECT_EQ(made, (std::vector<std::int32_t>{0, 1, 2}));
    m_plan.Offer(3, PathOf(3));
    spill = SizeUntilOtherTask(m_plan, m_sizes);
  }

  AheadPlan& Plan() { return m_plan; }

  AheadTask spill;

 private:
  const Sizes m_sizes = {kRecordBytes, kRecordBytes, kRecordBytes, kMiB};
  AheadPlan m_plan{AheadBytesFor(kMiB) + kRecordBytes + kRecordBytes / 2, Compressor::kZlib, true};
};

TEST(AheadPlanTest, SpillingTakesTheRecordsWhoseStepsAreFurthest) {
  const struct {
    const char* name;
    std::vector<bool> written;
    std::vector<std::int32_t> onDisk;
    bool canSpillAfter;
    Kind next;
  } cases[] = {
      {"both written", {true, true}, {2, 1}, true, Kind::kMake},
      // A full disk: the record not written waits in memory again, and the large item waits.
      {"the second write fails", {true, false}, {2}, false, Kind::kNone},
      {"no file could be made", {false, false}, {}, false, Kind::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpillScene scene;
    AheadPlan& plan = scene.Plan();
    ASSERT_EQ(scene.spill.kind, Kind::kSpill);
    ASSERT_EQ(IndicesOf(scene.spill.jobs), (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(scene.spill.jobs[0]->spilled->offset, 0u);
    EXPECT_EQ(scene.spill.jobs[1]->spilled->offset, SpillScene::kRecordBytes);

    EXPECT_EQ(plan.Spilled(scene.spill.jobs, c.written), c.onDisk);
    EXPECT_EQ(plan.CanSpill(), c.canSpillAfter);
    const AheadTask next = plan.NextTask();
    EXPECT_EQ(next.kind, c.next);
    if (next.kind == Kind::kMake) {
      EXPECT_EQ(next.jobs.front()->index, 3);
    }

    const std::set<std::int32_t> onDisk(c.onDisk.begin(), c.onDisk.end());
    for (std::int32_t index = 0; index < 3; ++index) {
      SCOPED_TRACE(index);
      plan.StepBegins();
      const std::size_t heldBefore = plan.Budget().Held();
      const AheadJobPointer job = plan.Find(index, PathOf(index));
      ASSERT_TRUE(job);
      const AheadHandover handover = plan.HandOver(job);
      ASSERT_TRUE(handover.record);
      if (onDisk.count(index) > 0) {
        ASSERT_TRUE(handover.spilled);
        EXPECT_EQ(handover.spilled->bytes, SpillScene::kRecordBytes);
        EXPECT_EQ(handover.spilled->offset, index == 2 ? 0u : SpillScene::kRecordBytes);
        // Read back, it is held again until the next step.
        EXPECT_EQ(plan.Budget().Held(), heldBefore + SpillScene::kRecordBytes);
      } else {
        EXPECT_FALSE(handover.spilled);
        EXPECT_EQ(handover.record->entryData.size(), SpillScene::kRecordBytes);
        EXPECT_EQ(handover.record->entryData.front(), index + 1);
        EXPECT_EQ(plan.Budget().Held(), heldBefore);
      }
      EXPECT_EQ(plan.Budget().HandedOut(), SpillScene::kRecordBytes);
    }
  }
}

// A new path at an index drops whatever the earlier offer had come to, and only the new one is
// made; a worker that has the earlier one in hand drops it when it tells how it went.
TEST(AheadPlanTest, AReplacedOfferIsAbandoned) {
  const struct {
    const char* name;
    Kind inHand;  // what a worker does with the earlier offer when it is replaced
    bool made;    // the earlier offer's record is made before
  } cases[] = {
      {"not yet sized", Kind::kNone, false},
      {"being sized", Kind::kSize, false},
      {"being made", Kind::kMake, false},
      {"made", Kind::kNone, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AheadPlan plan(kRoomyBudget, Compressor::kZlib, true);
    plan.Offer(0, "earlier");
    AheadTask inHand;
    if (c.inHand != Kind::kNone || c.made) {
      inHand = plan.NextTask();
      ASSERT_EQ(inHand.kind, Kind::kSize);
    }
    if (c.inHand == Kind::kMake || c.made) {
      plan.Sized(inHand.jobs, {5000});
      inHand = plan.NextTask();
      ASSERT_EQ(inHand.kind, Kind::kMake);
    }
    if (c.made) {
      ASSERT_TRUE(plan.Made(inHand.jobs.front(), RecordOf(2000)));
      EXPECT_GT(plan.Budget().Held(), 0u);
    }

    plan.Offer(0, "later");
    if (c.inHand != Kind::kNone) {
      EXPECT_TRUE(inHand.jobs.front()->abandoned);
    }
    if (c.inHand == Kind::kSize) {
      plan.Sized(inHand.jobs, {5000});
    } else if (c.inHand == Kind::kMake) {
      EXPECT_FALSE(plan.Made(inHand.jobs.front(), RecordOf(2000)));
    }
    EXPECT_EQ(plan.Budget().Held(), 0u);
    EXPECT_EQ(plan.Budget().Waiting(), 0u);

    const AheadTask sizing = plan.NextTask();
    ASSERT_EQ(sizing.kind, Kind::kSize);
    ASSERT_EQ(sizing.jobs.size(), 1u);
    EXPECT_EQ(sizing.jobs.front()->path, "later");
    plan.Sized(sizing.jobs, {7000});
    const AheadTask making = plan.NextTask();
    ASSERT_EQ(making.kind, Kind::kMake);
    EXPECT_EQ(making.jobs.front()->path, "later");
    EXPECT_FALSE(plan.HasTask());
    EXPECT_FALSE(plan.Find(0, "earlier"));
  }
}

TEST(AheadPlanTest, ARecordOnDiskGivesItsPlaceBackWhenItsOfferIsReplaced) {
  SpillScene scene;
  AheadPlan& plan = scene.Plan();
  ASSERT_EQ(scene.spill.kind, Kind::kSpill);
  ASSERT_EQ(plan.Spilled(scene.spill.jobs, {true, true}), (std::vector<std::int32_t>{2, 1}));
  EXPECT_TRUE(plan.TakeGivenBackSpill().empty());
  plan.Offer(1, "elsewhere");
  const std::vector<SpillRegion> givenBack = plan.TakeGivenBackSpill();
  ASSERT_EQ(givenBack.size(), 1u);
  EXPECT_EQ(givenBack.front().offset, SpillScene::kRecordBytes);
  EXPECT_EQ(givenBack.front().bytes, SpillScene::kRecordBytes);
}

// ---------------------------------------------------------------------------------------------
// Whole builds played against the plan: workers that finish their tasks in a seeded order, a
// build that offers items ahead, replaces some offers and takes every item at its step. The
// test keeps its own account of what is held (each item in progress its need, each record in
// memory what it takes, the record handed out at the last step) and of the spill file's bytes.

struct Sequence {
  Sequence(const char* name, Compressor compressor, std::size_t budget, bool canSpill,
           unsigned workers, Sizes sizes, std::int32_t lookAhead)
      : name(name),
        compressor(compressor),
        budget(budget),
        canSpill(canSpill),
        workers(workers),
        sizes(std::move(sizes)),
        lookAhead(lookAhead) {}
  Sequence& FailingMakes(std::set<std::int32_t> items) {
    failingMakes = std::move(items);
    return *this;
  }
  Sequence& FailingWrites(std::set<std::int32_t> items) {
    failingWrites = std::move(items);
    return *this;
  }
  Sequence& Replacing(std::map<std::int32_t, std::int32_t> itemsBeforeSteps) {
    replacements = std::move(itemsBeforeSteps);
    return *this;
  }
  Sequence& Spills(bool some) {
    spills = some;
    return *this;
  }

  const char* name;
  Compressor compressor;
  std::size_t budget;
  bool canSpill;
  unsigned workers;
  Sizes sizes;
  std::int32_t lookAhead;                             // items offered past the current one
  std::set<std::int32_t> failingMakes;                // their sources fail when made
  std::set<std::int32_t> failingWrites;               // their records cannot be written to disk
  std::map<std::int32_t, std::int32_t> replacements;  // before step s, item i gets a new path
  std::optional<bool> spills;  // whether records must go to disk; unset: either
};

// What the test knows is held, by its own count.
struct Account {
  std::map<const AheadJob*, std::size_t> running;   // by need
  std::map<const AheadJob*, std::size_t> inMemory;  // finished records, by what they take
  std::size_t handedOut = 0;

  std::size_t Total() const {
    std::size_t total = handedOut;
    for (const auto& [job, bytes] : running) {
      total += bytes;
    }
    for (const auto& [job, bytes] : inMemory) {
      total += bytes;
    }
    return total;
  }
};

std::uint8_t FillFor(const std::string& path) {
  return static_cast<std::uint8_t>(std::hash<std::string>{}(path));
}

// A record's entry data is a third of its source, and it takes an eighth more than that.
std::size_t DataBytesFor(std::uint64_t size) {
  return static_cast<std::size_t>(size / 3 + 1);
}

class BuildPlayer {
 public:
  BuildPlayer(const Sequence& sequence, unsigned seed)
      : m_sequence(sequence),
        m_plan(sequence.budget, sequence.compressor, sequence.canSpill),
        m_random(seed) {
    for (std::size_t i = 0; i < sequence.sizes.size(); ++i) {
      m_paths.push_back(PathOf(static_cast<std::int32_t>(i)));
    }
  }

  void Play() {
    const auto count = static_cast<std::int32_t>(m_sequence.sizes.size());
    OfferAfter(-1);
    for (std::int32_t step = 0; step < count && !::testing::Test::HasFatalFailure(); ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      if (const auto replaced = m_sequence.replacements.find(step);
          replaced != m_sequence.replacements.end()) {
        Replace(replaced->second);
      }
      for (unsigned turn = m_random() % 4; turn > 0; --turn) {
        StartTasks();
        if (!m_inFlight.empty()) {
          FinishOne();
        }
      }
      Step(step);
      OfferAfter(step);
      CollectGivenBack();
      ASSERT_EQ(m_plan.Budget().Held(), m_account.Total());
    }
    m_plan.StepBegins();
    m_account.handedOut = 0;
    while (!m_inFlight.empty()) {
      FinishOne();
    }
    EXPECT_FALSE(m_plan.HasTask());
    CollectGivenBack();
    EXPECT_EQ(m_plan.Budget().Held(), 0u);
    EXPECT_EQ(m_plan.Budget().Waiting(), 0u);
    std::sort(m_givenBack.begin(), m_givenBack.end());
    std::sort(m_expectedGivenBack.begin(), m_expectedGivenBack.end());
    EXPECT_EQ(m_givenBack, m_expectedGivenBack);
    if (m_sequence.spills) {
      EXPECT_EQ(m_spilled > 0, *m_sequence.spills) << m_spilled << " records went to disk";
      EXPECT_EQ(m_readBack > 0, *m_sequence.spills) << m_readBack << " records read back";
    }
    EXPECT_GT(m_madeAhead, 0);
  }

 private:
  std::size_t SizeOf(std::int32_t index) const {
    return static_cast<std::size_t>(*m_sequence.sizes.at(static_cast<std::size_t>(index)));
  }

  // As the build does after each step: the items past it, as far as it looks ahead.
  void OfferAfter(std::int64_t step) {
    const auto end = std::min<std::int64_t>(step + 1 + m_sequence.lookAhead,
                                            static_cast<std::int64_t>(m_paths.size()));
    for (std::int64_t i = step + 1; i < end; ++i) {
      m_plan.Offer(static_cast<std::int32_t>(i), m_paths[static_cast<std::size_t>(i)]);
    }
  }

  // The earlier offer's record, if it waits in memory, goes at once; on disk, its place comes
  // back. One in a worker's hand goes when the worker tells how it went.
  void Replace(std::int32_t index) {
    const auto seen = m_seen.find(index);
    if (seen != m_seen.end()) {
      m_account.inMemory.erase(seen->second.get());
      if (seen->second->state == AheadJob::State::kDone && seen->second->spilled) {
        m_expectedGivenBack.push_back(seen->second->spilled->offset);
      }
      m_seen.erase(seen);
    }
    m_paths[static_cast<std::size_t>(index)] += "'";
    m_plan.Offer(index, m_paths[static_cast<std::size_t>(index)]);
  }

  void StartTasks() {
    while (m_inFlight.size() < m_sequence.workers && m_plan.HasTask()) {
      AheadTask task = m_plan.NextTask();
      ASSERT_NE(task.kind, Kind::kNone) << "HasTask promised a task";
      if (task.kind == Kind::kMake) {
        const AheadJob& job = *task.jobs.front();
        m_account.running[&job] = AheadBytesFor(SizeOf(job.index), m_sequence.compressor);
        ASSERT_LE(m_account.Total(), m_sequence.budget) << "item " << job.index;
      }
      if (task.kind == Kind::kSpill) {
        ASSERT_TRUE(m_sequence.canSpill);
        ExpectFurthestChosen(task.jobs);
      }
      m_inFlight.push_back(std::move(task));
    }
  }

  // The records chosen stand further in the list than every record left waiting in memory.
  void ExpectFurthestChosen(const std::vector<AheadJobPointer>& chosen) const {
    for (const auto& [left, bytes] : m_account.inMemory) {
      if (left->state != AheadJob::State::kDone) {
        continue;  // chosen, or on its way to disk already
      }
      for (const AheadJobPointer& job : chosen) {
        EXPECT_LT(left->index, job->index)
            << "record " << job->index << " went before " << left->index;
      }
    }
  }

  void FinishOne() {
    const std::size_t pick = m_random() % m_inFlight.size();
    const AheadTask task = std::move(m_inFlight[pick]);
    m_inFlight.erase(m_inFlight.begin() + static_cast<std::ptrdiff_t>(pick));
    switch (task.kind) {
      case Kind::kSize:
        for (const AheadJobPointer& job : task.jobs) {
          m_seen[job->index] = job;
        }
        m_plan.Sized(task.jobs, SizesOf(task.jobs, m_sequence.sizes));
        break;
      case Kind::kMake:
        Make(task.jobs.front());
        break;
      case Kind::kSpill:
        Spill(task.jobs);
        break;
      case Kind::kNone:
        break;
    }
    ASSERT_EQ(m_plan.Budget().Held(), m_account.Total());
  }

  void Make(const AheadJobPointer& job) {
    m_account.running.erase(job.get());
    if (m_sequence.failingMakes.count(job->index) > 0) {
      m_plan.Failed(job);
      return;
    }
    const std::size_t data = DataBytesFor(job->sizeBytes);
    AheadRecord record;
    record.entryData.reserve(data + data / 8);
    record.entryData.assign(data, FillFor(job->path));
    const std::size_t takes = record.entryData.capacity();
    if (m_plan.Made(job, std::move(record))) {
      m_account.inMemory[job.get()] = takes;
    }
  }

  // Writes in order, stopping at the first that fails, as a full disk does.
  void Spill(const std::vector<AheadJobPointer>& records) {
    std::vector<bool> written(records.size(), false);
    std::vector<std::int32_t> expectOnDisk;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const AheadJob& job = *records[i];
      if (job.abandoned) {
        continue;
      }
      if (m_sequence.failingWrites.count(job.index) > 0) {
        break;
      }
      const std::size_t end = job.spilled->offset + job.spilled->bytes;
      m_disk.resize(std::max(m_disk.size(), end));
      std::copy(job.record.entryData.begin(), job.record.entryData.end(),
                m_disk.begin() + static_cast<std::ptrdiff_t>(job.spilled->offset));
      written[i] = true;
      expectOnDisk.push_back(job.index);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i]->abandoned) {
        m_expectedGivenBack.push_back(records[i]->spilled->offset);
      }
      if (records[i]->abandoned || written[i]) {
        m_account.inMemory.erase(records[i].get());
      }
    }
    EXPECT_EQ(m_plan.Spilled(records, written), expectOnDisk);
    m_spilled += static_cast<int>(expectOnDisk.size());
  }

  void Step(std::int32_t index) {
    if (m_plan.StepBegins() != (m_account.handedOut > 0)) {
      ADD_FAILURE() << "the record handed out before was not given back";
    }
    m_account.handedOut = 0;
    const std::string& path = m_paths[static_cast<std::size_t>(index)];
    const AheadJobPointer job = m_plan.Find(index, path);
    if (!job) {
      return;
    }
    if (m_plan.HeldWholeAtStep(*job)) {
      m_plan.Hurry(job);
      while (m_plan.MayStart(*job)) {
        StartTasks();
        if (!job->Queued()) {
          break;
        }
        ASSERT_FALSE(m_inFlight.empty()) << "room promised that nothing under way makes";
        FinishOne();
      }
      m_plan.StopHurrying(*job);
    }
    while (job->InProgress()) {
      ASSERT_FALSE(m_inFlight.empty()) << "waits for a worker that has nothing in hand";
      FinishOne();
      StartTasks();
    }
    const bool inMemory = m_account.inMemory.count(job.get()) > 0;
    const AheadHandover handover = m_plan.HandOver(job);
    if (!handover.record) {
      EXPECT_FALSE(inMemory) << "a record made for the step was dropped";
      return;
    }
    ++m_madeAhead;
    const std::string expected(DataBytesFor(SizeOf(index)), static_cast<char>(FillFor(path)));
    if (handover.spilled) {
      ++m_readBack;
      EXPECT_EQ(m_disk.substr(handover.spilled->offset, handover.spilled->bytes), expected);
      m_account.handedOut = handover.spilled->bytes;
    } else {
      EXPECT_EQ(std::string(handover.record->entryData.begin(), handover.record->entryData.end()),
                expected);
      m_account.handedOut = m_account.inMemory.at(job.get());
      m_account.inMemory.erase(job.get());
    }
    m_seen.erase(index);
  }

  void CollectGivenBack() {
    for (const SpillRegion& region : m_plan.TakeGivenBackSpill()) {
      m_givenBack.push_back(region.offset);
    }
  }

  const Sequence& m_sequence;
  AheadPlan m_plan;
  std::mt19937 m_random;
  std::vector<std::string> m_paths;
  std::vector<AheadTask> m_inFlight;
  std::map<std::int32_t, AheadJobPointer> m_seen;  // the offers sized, by index
  Account m_account;
  std::string m_disk;
  std::vector<std::uint64_t> m_givenBack;
  std::vector<std::uint64_t> m_expectedGivenBack;
  int m_spilled = 0;
  int m_readBack = 0;
  int m_madeAhead = 0;
};

Sizes MixedSizes(std::size_t count, unsigned seed, std::uint64_t largest) {
  std::mt19937 random(seed);
  Sizes sizes;
  for (std::size_t i = 0; i < count; ++i) {
    sizes.push_back(random() % largest + 1);
  }
  return sizes;
}

TEST(AheadPlanTest, TheBudgetHoldsAcrossWholeBuilds) {
  const std::size_t tight = AheadBytesFor(2 * kMiB) + 2 * kMiB;
  const std::int32_t all = 1000;
  Sizes missingSome = MixedSizes(30, 5, 2 * kMiB);
  missingSome[3] = std::nullopt;
  missingSome[17] = std::nullopt;
  Sizes pastTheBudget = MixedSizes(30, 6, kMiB);
  pastTheBudget[4] = 3 * kMiB;
  pastTheBudget[20] = 2 * kMiB;
  const Sizes heldWhole = {9 * kMiB, 12 * kMiB, 10 * kMiB, kMiB,     9 * kMiB + kMiB / 2,
                           200'000,  11 * kMiB, 300'000,   9 * kMiB, 2 * kMiB};
  const Sequence sequences[] = {
      Sequence("roomy", Compressor::kZlib, 64 * kMiB, true, 2, MixedSizes(40, 1, 2 * kMiB), all)
          .Spills(false),
      Sequence("tight, with a spill file", Compressor::kZlib, tight, true, 3,
               MixedSizes(40, 2, 2 * kMiB), all)
          .Spills(true),
      Sequence("tight, without a spill file", Compressor::kZlib, tight, false, 3,
               MixedSizes(40, 2, 2 * kMiB), all)
          .Spills(false),
      Sequence("writes to disk fail", Compressor::kZlib, tight, true, 3,
               MixedSizes(40, 3, 2 * kMiB), all)
          .FailingWrites({30, 31, 32, 33, 34, 35, 36, 37, 38, 39}),
      Sequence("offers replaced", Compressor::kZlib, tight, true, 2, MixedSizes(40, 4, 2 * kMiB),
               all)
          .Replacing({{3, 10}, {5, 6}, {8, 39}, {12, 12}, {20, 38}}),
      Sequence("missing files and failing sources", Compressor::kZlib, tight, true, 2, missingSome,
               all)
          .FailingMakes({1, 2, 9, 25}),
      Sequence("a short look ahead", Compressor::kZlib, tight, true, 2, MixedSizes(40, 7, 2 * kMiB),
               4),
      Sequence("items alone past the budget", Compressor::kZlib, AheadBytesFor(kMiB), true, 2,
               pastTheBudget, all),
      Sequence("sources held whole", Compressor::kFast, 48 * kMiB, true, 2, heldWhole, all),
      Sequence("sources held whole, no spill file", Compressor::kFast, 48 * kMiB, false, 2,
               heldWhole, all)
          .Spills(false),
  };
  for (const Sequence& sequence : sequences) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(sequence.name) + ", seed " + std::to_string(seed));
      BuildPlayer(sequence, seed).Play();
    }
  }
}

}  // namespace
}  // namespace tessor
