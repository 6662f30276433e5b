/*
 * Checks that stepping through the matching rows wraps at both ends, and that the matches follow
 * later changes to the list or the search text.
 */
#include "project/ListFind.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tessor {
namespace {

using Row = std::optional<std::int32_t>;

// Rows 1, 3 and 4 match ".png".
FileList FiveRows() {
  FileList list;
  list.AddPaths({"/a.txt", "/b.png", "/c.txt", "/d.png", "/e.png"});
  return list;
}

TEST(ListFindTest, GoesOnFromARowBothWaysAndWraps) {
  FileList list = FiveRows();
  ListFind find;
  find.SetText(".png");
  // With matches 1, 3 and 4, row 4 steps on to 1 by wrapping, stays at 4 when the row itself may
  // count, and steps back to 3. Row -1 lies before the list.
  const struct {
    std::int32_t row;
    Row next;
    Row nextFromRow;
    Row previous;
  } cases[] = {
      {-1, 1, 1, 4}, {0, 1, 1, 4}, {1, 3, 1, 4}, {2, 3, 3, 1}, {3, 4, 3, 1}, {4, 1, 4, 3},
  };
  for (const auto& step : cases) {
    EXPECT_EQ(find.Next(list, step.row, false), step.next) << "after " << step.row;
    EXPECT_EQ(find.Next(list, step.row, true), step.nextFromRow) << "from " << step.row;
    EXPECT_EQ(find.Previous(list, step.row), step.previous) << "before " << step.row;
  }
  // Positions count from one among the matches, so row 3 is the second; row 2 does not match and
  // has none.
  EXPECT_EQ(find.PositionOf(list, 3), std::size_t{2});
  EXPECT_EQ(find.PositionOf(list, 2), std::nullopt);
}

TEST(ListFindTest, FindsAgainWhenTheListOrTheTextChanges) {
  FileList list = FiveRows();
  ListFind find;
  EXPECT_TRUE(find.Matches(list).empty());
  EXPECT_EQ(find.Next(list, 0, true), std::nullopt);
  find.SetText("PNG");
  EXPECT_EQ(find.Matches(list), (std::vector<std::int32_t>{1, 3, 4}));
  list.AddPaths({"/f.png"});
  EXPECT_EQ(find.Matches(list), (std::vector<std::int32_t>{1, 3, 4, 5}));
  // Deleting rows 0 and 1 moves the rest up by two, so matches 3, 4 and 5 become 1, 2 and 3.
  list.SetChecked(0, true);
  list.SetChecked(1, true);
  list.DeleteChecked();
  EXPECT_EQ(find.Matches(list), (std::vector<std::int32_t>{1, 2, 3}));
  find.SetText("c.");
  EXPECT_EQ(find.Matches(list), (std::vector<std::int32_t>{0}));
}

}  // namespace
}  // namespace tessor
