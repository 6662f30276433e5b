/*
 * Checks how rows of a FileList move: the functions that turn a set of rows into an EntryMove, and
 * FileList::MoveEntries, which carries one out. Entries are named after their starting positions,
 * so the paths show directly where an entry went. Results are compared with written-out orders or
 * with Reordered, a plain second way to the same answer. ReplayingObserver follows the
 * notifications on its own copy, so a wrong or late one shows up as a problem text. It is created
 * once the list is filled and detached before it goes away.
 */
#include "project/EntryMoves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "project/FileList.h"

namespace tessor {
namespace {

// A list "0", "1", ... of count entries.
FileList NumberedList(std::int32_t count) {
  std::vector<std::string> paths;
  for (std::int32_t i = 0; i < count; ++i) {
    paths.push_back(std::to_string(i));
  }
  FileList list;
  list.AddPaths(paths);
  return list;
}

std::string Joined(const FileList& list) {
  std::string text;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    text += (i == 0 ? "" : " ") + list.PathAt(i);
  }
  return text;
}

// The result the plain way: the moved entries into their new positions, the rest in order into
// the positions left.
std::vector<std::string> Reordered(const std::vector<std::string>& paths, const EntryMove& move) {
  // Needs from and to of equal length, with distinct positions inside the list. With six paths,
  // from {1, 3} and to {4, 5}, entries 1 and 3 are put at 4 and 5 first; then 0, 2, 4 and 5 fill
  // positions 0 to 3, giving 0 2 4 5 1 3.
  std::vector<std::string> result(paths.size());
  std::vector<bool> taken(paths.size(), false);
  std::vector<bool> moved(paths.size(), false);
  for (std::size_t i = 0; i < move.from.size(); ++i) {
    result[static_cast<std::size_t>(move.to[i])] = paths[static_cast<std::size_t>(move.from[i])];
    taken[static_cast<std::size_t>(move.to[i])] = true;
    moved[static_cast<std::size_t>(move.from[i])] = true;
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!moved[i]) {
      while (taken[next]) {
        ++next;
      }
      result[next++] = paths[i];
    }
  }
  return result;
}

// Keeps its own copy of the list, moved as each notification says, and compares it with the
// list at every call: a Qt model relies on the list being exactly what it was told, before and
// after each move.
class ReplayingObserver : public FileListObserver {
 public:
  // The copy is taken here, so the list must already hold its entries; one added later would make
  // the comparisons fail.
  explicit ReplayingObserver(const FileList& list) : m_list(list), m_copy(list.Paths()) {}

  int moves = 0;
  int reorders = 0;
  std::vector<std::string> problems;

  void OnEntriesAboutToBeMoved(std::int32_t first, std::int32_t last,
                               std::int32_t destination) override {
    Compare("before", first);
    // A destination from first to last + 1 would leave the run where it is. Such a call is noted
    // and the copy left alone, since the rotations below need a destination outside that range.
    if (destination >= first && destination <= last + 1) {
      problems.push_back("destination " + std::to_string(destination) + " inside the run");
      return;
    }
    const auto begin = m_copy.begin();
    if (destination < first) {
      // Upwards, the run changes places with the entries from destination to first - 1. Run 3..4
      // with destination 1 turns 0 1 2 3 4 5 into 0 3 4 1 2 5.
      std::rotate(begin + destination, begin + first, begin + last + 1);
    } else {
      // Downwards, destination still counts positions before the move, so the run ends just above
      // it. Run 1..1 with destination 4 turns 0 1 2 3 4 5 into 0 2 3 1 4 5, with entry 1 at
      // position 3.
      std::rotate(begin + first, begin + last + 1, begin + destination);
    }
  }
  // The copy already moved at the "about to" call, so this comparison fails if the list has not
  // made exactly that move by now.
  void OnEntriesMoved(std::int32_t first, std::int32_t, std::int32_t) override {
    ++moves;
    Compare("after", first);
  }
  void OnEntriesAboutToBeReordered() override { Compare("before", -1); }
  void OnEntriesReordered(const std::vector<std::int32_t>& from,
                          const std::vector<std::int32_t>& to) override {
    ++reorders;
    // The positions arrive with this second call, so the copy follows here and not at the "about
    // to" call as it does for a run.
    m_copy = Reordered(m_copy, EntryMove{from, to});
    Compare("after", -1);
  }
  void OnEntriesAboutToBeInserted(std::int32_t, std::int32_t) override { Unexpected(); }
  void OnEntriesInserted(std::int32_t, std::int32_t) override { Unexpected(); }
  void OnEntriesAboutToBeRemoved(std::int32_t, std::int32_t) override { Unexpected(); }
  void OnEntriesRemoved(std::int32_t, std::int32_t) override { Unexpected(); }
  void OnListAboutToBeReset() override { Unexpected(); }
  void OnListReset() override { Unexpected(); }
  void OnMarkChanged(std::int32_t) override { Unexpected(); }

 private:
  void Compare(const char* when, std::int32_t first) {
    if (m_list.Paths() != m_copy) {
      problems.push_back(std::string(when) + " the move of " + std::to_string(first));
    }
  }
  void Unexpected() { problems.push_back("a call other than a move"); }

  const FileList& m_list;
  std::vector<std::string> m_copy;
};

// What each key does to a list of ten, rows as the checked (or current) entries.
TEST(EntryMoves, KeysMoveRunsAsDocumented) {
  using Rows = std::vector<std::int32_t>;
  const auto up = [](const Rows& rows, std::int32_t) { return MoveOnePlaceUp(rows); };
  const auto down = [](const Rows& rows, std::int32_t count) {
    return MoveOnePlaceDown(rows, count);
  };
  const auto top = [](const Rows& rows, std::int32_t) { return GatherBefore(rows, 0); };
  const auto bottom = [](const Rows& rows, std::int32_t count) {
    return GatherBefore(rows, count);
  };
  // Runs keep their inner order, and a run at the edge stays. For up with {0, 1, 3, 7}, entries 0
  // and 1 cannot rise, 3 goes to 2 next to them, and 7 goes to 6: 0 1 3 2 4 5 7 6 8 9.
  const struct {
    const char* name;
    std::function<EntryMove(const Rows&, std::int32_t)> key;
    Rows rows;
    const char* after;
  } cases[] = {
      {"UpOne", up, {3}, "0 1 3 2 4 5 6 7 8 9"},
      {"UpARun", up, {3, 4, 5}, "0 1 3 4 5 2 6 7 8 9"},
      {"UpScatteredEachOnePlace", up, {2, 5, 9}, "0 2 1 3 5 4 6 7 9 8"},
      {"UpTheTopRowStays", up, {0}, "0 1 2 3 4 5 6 7 8 9"},
      {"UpARunAtTheTopStaysTheNextJoinsIt", up, {0, 1, 3, 7}, "0 1 3 2 4 5 7 6 8 9"},
      {"UpRunsOneApartTouchAfterwards", up, {2, 4}, "0 2 1 4 3 5 6 7 8 9"},
      {"UpNothing", up, {}, "0 1 2 3 4 5 6 7 8 9"},
      {"DownOne", down, {3}, "0 1 2 4 3 5 6 7 8 9"},
      {"DownScattered", down, {0, 4, 5, 8}, "1 0 2 3 6 4 5 7 9 8"},
      {"DownTheBottomRunStays", down, {5, 8, 9}, "0 1 2 3 4 6 5 7 8 9"},
      {"TopGathersInOrder", top, {2, 5, 9}, "2 5 9 0 1 3 4 6 7 8"},
      {"TopAlreadyThere", top, {0, 1}, "0 1 2 3 4 5 6 7 8 9"},
      {"BottomGathersInOrder", bottom, {0, 5, 6}, "1 2 3 4 7 8 9 0 5 6"},
      {"BottomEverySecond", bottom, {0, 2, 4, 6, 8}, "1 3 5 7 9 0 2 4 6 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileList list = NumberedList(10);
    for (std::int32_t row : c.rows) {
      list.SetChecked(row, true);
    }
    const EntryMove move = c.key(EntriesToMove(list, -1), list.Count());
    ReplayingObserver observer(list);
    list.SetObserver(&observer);
    list.MoveEntries(move.from, move.to);
    list.SetObserver(nullptr);
    EXPECT_EQ(Joined(list), c.after);
    EXPECT_EQ(observer.problems, std::vector<std::string>{});
    // Entries that keep their positions, such as row 0 moved up, must not be told as a move at
    // all.
    EXPECT_EQ(observer.moves == 0, !move.MovesAnything());
    // The marks went with their entries.
    for (std::int32_t i = 0; i < list.Count(); ++i) {
      const std::int32_t original = std::stoi(list.PathAt(i));
      EXPECT_EQ(list.IsChecked(i),
                std::find(c.rows.begin(), c.rows.end(), original) != c.rows.end())
          << i;
    }
    list.MoveEntries(move.to, move.from);
    EXPECT_EQ(Joined(list), "0 1 2 3 4 5 6 7 8 9") << "the inverse move";
  }
}

TEST(EntryMoves, TheCurrentRowMovesWhenNothingIsChecked) {
  const FileList list = NumberedList(4);
  EXPECT_EQ(EntriesToMove(list, 2), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(EntriesToMove(list, -1), (std::vector<std::int32_t>{}));
  EXPECT_EQ(EntriesToMove(list, 4), (std::vector<std::int32_t>{}));
  FileList checked = NumberedList(4);
  checked.SetChecked(3, true);
  EXPECT_EQ(EntriesToMove(checked, 1), (std::vector<std::int32_t>{3}));
}

// A drag drops its rows between two entries; destination counts positions before the move.
TEST(EntryMoves, GatherBeforeADestination) {
  // The gathered block starts at destination less the number of its rows above it. For rows {0, 5}
  // and destination 3, one row lies above, so the block starts at 2: 1 2 0 5 3 4. A destination
  // equal to a single row, or one below it, changes nothing.
  const struct {
    const char* name;
    std::vector<std::int32_t> rows;
    std::int32_t destination;
    const char* after;
  } cases[] = {
      {"OneRowDown", {1}, 4, "0 2 3 1 4 5"},           {"OneRowUp", {4}, 1, "0 4 1 2 3 5"},
      {"OntoItself", {2}, 2, "0 1 2 3 4 5"},           {"JustBelowItself", {2}, 3, "0 1 2 3 4 5"},
      {"RowsFromBothSides", {0, 5}, 3, "1 2 0 5 3 4"}, {"ToTheEnd", {1, 2}, 6, "0 3 4 5 1 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileList list = NumberedList(6);
    const EntryMove move = GatherBefore(c.rows, c.destination);
    list.MoveEntries(move.from, move.to);
    EXPECT_EQ(Joined(list), c.after);
  }
}

// Random moves of every shape against the plain result, with the list compared at every call.
TEST(EntryMoves, RandomMovesMatchThePlainResult) {
  std::mt19937 random(2026);
  for (int round = 0; round < 400; ++round) {
    const auto count = static_cast<std::int32_t>(1 + random() % 30);
    EntryMove move;
    for (std::int32_t i = 0; i < count; ++i) {
      if (random() % 3 == 0) {
        move.from.push_back(i);
      }
    }
    std::vector<std::int32_t> positions(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
      positions[static_cast<std::size_t>(i)] = i;
    }
    // The first positions of a shuffled 0..count-1 are distinct, and sorting them makes to
    // increasing, so the moved entries keep their order. With from {1, 4} and a shuffle beginning
    // 5, 0 the result is to {0, 5}: entry 1 goes to 0 and entry 4 to 5.
    std::shuffle(positions.begin(), positions.end(), random);
    move.to.assign(positions.begin(),
                   positions.begin() + static_cast<std::ptrdiff_t>(move.from.size()));
    std::sort(move.to.begin(), move.to.end());
    SCOPED_TRACE(round);

    FileList list = NumberedList(count);
    const std::vector<std::string> before = list.Paths();
    ReplayingObserver observer(list);
    list.SetObserver(&observer);
    list.MoveEntries(move.from, move.to);
    EXPECT_EQ(list.Paths(), Reordered(before, move));
    list.MoveEntries(move.to, move.from);
    list.SetObserver(nullptr);
    EXPECT_EQ(list.Paths(), before);
    ASSERT_EQ(observer.problems, std::vector<std::string>{});
  }
}

// 100,000 entries, every second one to the bottom and back, and one run up.
TEST(EntryMoves, LargeMovesMatchThePlainResult) {
  FileList list = NumberedList(100000);
  const std::vector<std::string> before = list.Paths();
  std::vector<std::int32_t> everySecond;
  for (std::int32_t i = 0; i < list.Count(); i += 2) {
    everySecond.push_back(i);
  }
  const struct {
    const char* name;
    EntryMove move;
  } cases[] = {
      {"EverySecondToTheBottom", GatherBefore(everySecond, list.Count())},
      {"EverySecondUp", MoveOnePlaceUp(everySecond)},
      {"OneRunUp", MoveOnePlaceUp({50000, 50001, 50002})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list.MoveEntries(c.move.from, c.move.to);
    EXPECT_EQ(list.Paths(), Reordered(before, c.move));
    list.MoveEntries(c.move.to, c.move.from);
    EXPECT_EQ(list.Paths(), before);
  }
}

// Past FileList::kMostRunsToldOneByOne runs a move is told as one reorder; up to it run by run.
TEST(EntryMoves, ManyRunsAreToldAsOneReorder) {
  const auto runs = static_cast<std::int32_t>(FileList::kMostRunsToldOneByOne);
  const struct {
    const char* name;
    std::int32_t checkedRuns;
    bool oneReorder;
  } cases[] = {
      {"AtTheLimit", runs, false},
      {"PastTheLimit", runs + 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The odd positions give checkedRuns runs of one entry, and the unchecked last entry makes the
    // last run move as well. With three runs the list has seven entries, and gathering 1, 3, 5 at
    // the end gives 0 2 4 6 1 3 5.
    FileList list = NumberedList(2 * c.checkedRuns + 1);
    std::vector<std::int32_t> everySecond;
    for (std::int32_t i = 1; i < list.Count(); i += 2) {
      everySecond.push_back(i);
    }
    const std::vector<std::string> before = list.Paths();
    const EntryMove move = GatherBefore(everySecond, list.Count());
    ReplayingObserver observer(list);
    list.SetObserver(&observer);
    list.MoveEntries(move.from, move.to);
    // Back again: one run from, the runs in to.
    list.MoveEntries(move.to, move.from);
    list.SetObserver(nullptr);
    EXPECT_EQ(observer.problems, std::vector<std::string>{});
    // Two reorders, one for the way there and one for the way back. The limit counts runs on
    // either side: on the way back from is a single run while to has many.
    EXPECT_EQ(observer.reorders, c.oneReorder ? 2 : 0);
    EXPECT_EQ(observer.moves == 0, c.oneReorder);
    EXPECT_EQ(list.Paths(), before);
  }
}

TEST(EntryMoves, PositionAfterFollowsEveryEntry) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const auto count = static_cast<std::int32_t>(1 + random() % 40);
    std::vector<std::int32_t> rows;
    for (std::int32_t i = 0; i < count; ++i) {
      if (random() % 3 == 0) {
        rows.push_back(i);
      }
    }
    const auto destination = static_cast<std::int32_t>(random() % (count + 1));
    const EntryMove moves[] = {GatherBefore(rows, destination), MoveOnePlaceUp(rows),
                               MoveOnePlaceDown(rows, count)};
    for (const EntryMove& move : moves) {
      FileList list = NumberedList(count);
      list.MoveEntries(move.from, move.to);
      for (std::int32_t position = 0; position < count; ++position) {
        const std::int32_t after = PositionAfter(move, position, count);
        // The entry that was at position is named after it, so finding that name at after proves
        // the answer for moved and unmoved entries alike. With four entries and row 1 gathered
        // before 4, position 3 becomes 2.
        ASSERT_EQ(list.PathAt(after), std::to_string(position)) << round;
        ASSERT_EQ(PositionAfter(move.Inverse(), after, count), position) << round;
      }
    }
  }
}

TEST(EntryMoves, PositionsThatAreNoMoveChangeNothing) {
  // A list of four has positions 0 to 3, so 4 is just past the end. The refusal has to come before
  // the first change, with order and revision as they were.
  const struct {
    const char* name;
    std::vector<std::int32_t> from;
    std::vector<std::int32_t> to;
  } cases[] = {
      {"PastTheEnd", {1}, {4}},  {"Negative", {-1}, {0}},         {"NotIncreasing", {2, 1}, {0, 1}},
      {"Twice", {1, 1}, {2, 3}}, {"UnequalLengths", {1, 2}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileList list = NumberedList(4);
    const std::optional<std::uint64_t> revision = list.Revision();
    EXPECT_THROW(list.MoveEntries(c.from, c.to), EListError);
    EXPECT_EQ(Joined(list), "0 1 2 3");
    EXPECT_EQ(list.Revision(), revision);
  }
}

// A view that fails part-way leaves a whole list: the moves told so far done, the rest not.
TEST(EntryMoves, AnObserverFailingPartWayLeavesAWholeList) {
  class FailingObserver : public ReplayingObserver {
   public:
    using ReplayingObserver::ReplayingObserver;
    void OnEntriesMoved(std::int32_t first, std::int32_t last, std::int32_t to) override {
      ReplayingObserver::OnEntriesMoved(first, last, to);
      throw std::runtime_error("view gave up");
    }
  };
  FileList list = NumberedList(6);
  // The full move would give 0 2 4 1 3 5. The first notified step just takes 1 past 2, and the
  // exception stops the rest.
  const EntryMove move = GatherBefore({1, 3, 5}, 6);
  {
    FailingObserver observer(list);
    list.SetObserver(&observer);
    EXPECT_THROW(list.MoveEntries(move.from, move.to), std::runtime_error);
    // The observer is destroyed at the end of this block; without this line the AddPaths below
    // would notify an object that is gone.
    list.SetObserver(nullptr);
  }
  EXPECT_EQ(Joined(list), "0 2 1 3 4 5");
  list.AddPaths({"6"});
  EXPECT_EQ(Joined(list), "0 2 1 3 4 5 6");
}

}  // namespace
}  // namespace tessor
