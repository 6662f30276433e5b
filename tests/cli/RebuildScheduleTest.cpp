// The watch's decisions, played event by event against a clock the test moves.
#include "cli/RebuildSchedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tessor::cli {
namespace {

using std::chrono::milliseconds;
using Clock = RebuildSchedule::Clock;

// A fixed instant in place of the real clock's reading. Each time below is an offset from it, so
// the expected values are exact and no test has to sleep.
const Clock::time_point kStart{std::chrono::seconds(1000)};

TEST(RebuildSchedule, NothingIsDueBeforeTheFirstChange) {
  const RebuildSchedule schedule(milliseconds(200));
  EXPECT_FALSE(schedule.BuildDue(kStart));
  // Nullopt means no build is waiting for its time; a build that is already due gives zero
  // instead.
  EXPECT_EQ(schedule.TimeUntilDue(kStart), std::nullopt);
}

TEST(RebuildSchedule, BuildsOnceChangesHaveSettledForTheQuietPeriod) {
  RebuildSchedule schedule(milliseconds(200));
  schedule.Changed("a.png", kStart);
  EXPECT_FALSE(schedule.BuildDue(kStart + milliseconds(199)));
  // The change came at 0, so at 50 ms the wait left is 200 - 50 = 150 ms.
  EXPECT_EQ(schedule.TimeUntilDue(kStart + milliseconds(50)), milliseconds(150));
  // Each change puts the build off again: a save of many files builds once.
  schedule.Changed("b.png", kStart + milliseconds(150));
  // The change at 150 ms moved the due time from 200 to 350 ms, so 300 ms is still too early.
  EXPECT_FALSE(schedule.BuildDue(kStart + milliseconds(300)));
  EXPECT_TRUE(schedule.BuildDue(kStart + milliseconds(350)));
  // Asked 50 ms after the due time, the answer stops at zero and does not go negative.
  EXPECT_EQ(schedule.TimeUntilDue(kStart + milliseconds(400)), Clock::duration::zero());
}

TEST(RebuildSchedule, ABuildCoversEachChangedFileOnceInTheOrderTold) {
  // With no quiet period only the list matters: a repeated file keeps the place of its first
  // mention.
  RebuildSchedule schedule(milliseconds(0));
  for (const char* file : {"b.png", "a.png", "b.png", "c.png", "a.png"}) {
    schedule.Changed(file, kStart);
  }
  EXPECT_EQ(schedule.StartBuild(), (std::vector<std::string>{"b.png", "a.png", "c.png"}));
  schedule.EndBuild();
  // StartBuild took the changes with it, so after EndBuild nothing is left to make a build due.
  EXPECT_FALSE(schedule.BuildDue(kStart + milliseconds(1000)));
}

TEST(RebuildSchedule, AChangeDuringABuildGivesOneMoreBuildAfterItNeverTwoAtOnce) {
  RebuildSchedule schedule(milliseconds(200));
  schedule.Changed("a.png", kStart);
  ASSERT_TRUE(schedule.BuildDue(kStart + milliseconds(200)));
  EXPECT_EQ(schedule.StartBuild(), std::vector<std::string>{"a.png"});
  schedule.Changed("b.png", kStart + milliseconds(300));
  schedule.Changed("a.png", kStart + milliseconds(310));
  // However long the build runs, no second one starts beside it.
  EXPECT_TRUE(schedule.Building());
  EXPECT_FALSE(schedule.BuildDue(kStart + milliseconds(5000)));
  // The newest change settled at 510 ms, yet while a build runs there is no time to wait for: only
  // EndBuild makes the next one possible.
  EXPECT_EQ(schedule.TimeUntilDue(kStart + milliseconds(5000)), std::nullopt);
  schedule.EndBuild();
  EXPECT_TRUE(schedule.BuildDue(kStart + milliseconds(5000)));
  // a.png comes back although the first build had it, since it changed again after that build had
  // started.
  EXPECT_EQ(schedule.StartBuild(), (std::vector<std::string>{"b.png", "a.png"}));
  schedule.EndBuild();
  EXPECT_FALSE(schedule.BuildDue(kStart + milliseconds(10000)));
}

TEST(RebuildSchedule, ABuildThatEndsBeforeTheQuietPeriodOfALaterChangeWaitsForIt) {
  RebuildSchedule schedule(milliseconds(200));
  schedule.Changed("a.png", kStart);
  schedule.StartBuild();
  schedule.Changed("b.png", kStart + milliseconds(250));
  schedule.EndBuild();
  EXPECT_FALSE(schedule.BuildDue(kStart + milliseconds(300)));
  // The change at 250 ms is due at 450 ms whenever the build ended, which leaves 150 ms at this
  // point.
  EXPECT_EQ(schedule.TimeUntilDue(kStart + milliseconds(300)), milliseconds(150));
  EXPECT_TRUE(schedule.BuildDue(kStart + milliseconds(450)));
}

TEST(RebuildSchedule, AnEventReadLateDoesNotBringTheBuildForward) {
  RebuildSchedule schedule(milliseconds(200));
  schedule.Changed("a.png", kStart + milliseconds(100));
  schedule.Changed("b.png", kStart);  // stamped earlier, told later
  // The newest stamp counts, not the last call: 100 + 200 = 300 ms. Counting from the later call's
  // stamp would make the build due at 200 ms.
  EXPECT_FALSE(schedule.BuildDue(kStart + milliseconds(250)));
  EXPECT_TRUE(schedule.BuildDue(kStart + milliseconds(300)));
}

}  // namespace
}  // namespace tessor::cli
