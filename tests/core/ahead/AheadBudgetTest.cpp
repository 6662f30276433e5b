// The counts behind the memory that work ahead may hold: what fits, what must come free first,
// and the record a step took out, held until the next step.
#include "core/ahead/AheadBudget.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace tessor {
namespace {

TEST(AheadBudgetTest, WhatFitsAndWhatMustComeFirst) {
  const struct {
    const char* name;
    std::size_t held;
    std::size_t asked;
    bool fits;
    std::size_t shortOf;
  } cases[] = {
      {"nothing held", 0, 100, true, 0},
      {"exactly the rest", 60, 40, true, 0},
      {"one byte past", 60, 41, false, 1},
      {"more than the limit alone", 0, 150, false, 50},
      {"all of it held", 100, 1, false, 1},
      // A record read back from disk may take the count past the limit until it is written.
      {"past the limit", 130, 10, false, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AheadBudget budget(100);
    budget.Hold(c.held);
    EXPECT_EQ(budget.Fits(c.asked), c.fits);
    EXPECT_EQ(budget.ShortOf(c.asked), c.shortOf);
  }
}

TEST(AheadBudgetTest, TheRecordHandedOutIsHeldUntilTheNextStepOnly) {
  AheadBudget budget(100);
  budget.Hold(70);
  budget.HandOut(30);  // of the 70
  EXPECT_FALSE(budget.Fits(31));
  EXPECT_TRUE(budget.HandedOutWritten());
  EXPECT_EQ(budget.Held(), 40u);
  EXPECT_EQ(budget.HandedOut(), 0u);
  // Freed once: the step after gives nothing back again.
  EXPECT_FALSE(budget.HandedOutWritten());
  EXPECT_EQ(budget.Held(), 40u);
}

TEST(AheadBudgetTest, WaitingRecordsAreAPartOfWhatIsHeldNotMore) {
  AheadBudget budget(100);
  budget.Hold(50);
  budget.StartWaiting(50);  // the record an item left behind: held already
  EXPECT_EQ(budget.Held(), 50u);
  EXPECT_TRUE(budget.Fits(50));
  budget.StopWaiting(20);
  EXPECT_EQ(budget.Waiting(), 30u);
  EXPECT_EQ(budget.Held(), 50u);
}

}  // namespace
}  // namespace tessor
