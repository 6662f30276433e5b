// The places of records in the spill file: written by several threads while others are read
// back, so no two places may ever overlap, and a place given back is punched out exactly once.
#include "core/ahead/SpillBook.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace tessor {
namespace {

TEST(SpillBookTest, PlacesFollowOneAnotherAndAreNeverReused) {
  SpillBook book(true);
  const SpillRegion first = book.Place(100);
  const SpillRegion second = book.Place(0);  // an empty record takes no room
  const SpillRegion third = book.Place(50);
  book.GiveBack(first);
  const SpillRegion fourth = book.Place(10);
  EXPECT_EQ(first.offset, 0u);
  EXPECT_EQ(first.bytes, 100u);
  EXPECT_EQ(second.offset, 100u);
  EXPECT_EQ(third.offset, 100u);
  EXPECT_EQ(third.bytes, 50u);
  // Room given back may still be read by nobody, but its place is not handed out again: the
  // offsets of the file only grow.
  EXPECT_EQ(fourth.offset, 150u);
}

TEST(SpillBookTest, PlacesGivenBackAreHandedOutOnce) {
  SpillBook book(true);
  const SpillRegion a = book.Place(10);
  const SpillRegion b = book.Place(20);
  book.GiveBack(b);
  book.GiveBack(a);
  const std::vector<SpillRegion> givenBack = book.TakeGivenBack();
  ASSERT_EQ(givenBack.size(), 2u);
  EXPECT_EQ(givenBack[0].offset, b.offset);
  EXPECT_EQ(givenBack[0].bytes, b.bytes);
  EXPECT_EQ(givenBack[1].offset, a.offset);
  EXPECT_EQ(givenBack[1].bytes, a.bytes);
  EXPECT_TRUE(book.TakeGivenBack().empty());
}

}  // namespace
}  // namespace tessor
