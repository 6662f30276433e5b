#include "core/packaging/ItemThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace tessor {
namespace {

// Where a job and its finished call ran.
struct Trace {
  std::thread::id job;
  std::thread::id finished;
};

TEST(ItemThread, RunsEachJobAndThenItsFinishedCallOnOneThreadOfItsOwn) {
  Trace first;
  Trace second;
  ItemThread thread;
  thread.Start([&] { first.job = std::this_thread::get_id(); },
               [&] { first.finished = std::this_thread::get_id(); });
  thread.Collect();
  thread.Start([&] { second.job = std::this_thread::get_id(); },
               [&] { second.finished = std::this_thread::get_id(); });
  thread.Collect();
  EXPECT_TRUE(thread.Finished());
  EXPECT_NE(first.job, std::this_thread::get_id());
  EXPECT_NE(first.job, std::thread::id());
  // Collect comes back once the job is done; its finished call may still be running, so it
  // is read only after the next job, which starts once the call has returned.
  EXPECT_EQ(first.finished, first.job);
  EXPECT_EQ(second.job, first.job) << "the thread is kept for the next job";
}

TEST(ItemThread, IsBusyUntilTheJobReturns) {
  std::promise<void> started;
  std::promise<void> gate;
  ItemThread thread;
  thread.Start(
      [&] {
        started.set_value();
        gate.get_future().wait();
      },
      nullptr);
  started.get_future().wait();
  EXPECT_FALSE(thread.Finished());
  gate.set_value();
  thread.Collect();
  EXPECT_TRUE(thread.Finished());
}

TEST(ItemThread, CollectRethrowsWhatTheJobThrewOnceAndTheNextJobStartsClean) {
  std::promise<void> finished;
  ItemThread thread;
  thread.Start([] { throw std::runtime_error("the job failed"); }, [&] { finished.set_value(); });
  try {
    thread.Collect();
    ADD_FAILURE() << "nothing rethrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the job failed");
  }
  EXPECT_EQ(finished.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "a job that throws is finished too";
  EXPECT_NO_THROW(thread.Collect()) << "rethrown once only";
  bool ran = false;
  thread.Start([&] { ran = true; }, nullptr);
  EXPECT_NO_THROW(thread.Collect());
  EXPECT_TRUE(ran);
}

// The job's owner may go away right after the thread does, so the thread must not outlive it.
TEST(ItemThread, DestructionWaitsForTheJobAndItsFinishedCall) {
  std::atomic<bool> jobDone{false};
  std::atomic<bool> finishedDone{false};
  std::promise<void> started;
  std::promise<void> gate;
  {
    auto thread = std::make_unique<ItemThread>();
    thread->Start(
        [&] {
          started.set_value();
          gate.get_future().wait();
          std::this_thread::yield();
          jobDone = true;
        },
        [&] { finishedDone = true; });
    started.get_future().wait();
    gate.set_value();
    thread.reset();
    EXPECT_TRUE(jobDone);
    EXPECT_TRUE(finishedDone);
  }
  // A job started and never collected is run to its end too.
  bool ran = false;
  {
    ItemThread thread;
    thread.Start([&] { ran = true; }, nullptr);
  }
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace tessor
