/*
 * Checks FileList, an ordered list of paths with a mark on each entry, together with the
 * notifications it sends on change. Simple tests look at paths, marks, failures, the entry limit
 * and the revision. RecordingListObserver turns notifications into texts and checks that they come
 * in matching pairs with the right sizes. For DeleteChecked the expected ranges and states come
 * from WalkFromTheEnd, a plain version run beforehand, and WalkCheckingObserver compares the list
 * with it at both calls of a range. ThrowingObserver breaks off part-way to see what is left.
 */
#include "project/FileList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/Errors.h"

namespace tessor {
namespace {

// Records every notification and checks the two-phase contract as a Qt model relies on it:
// each "about to" is answered by its "done" with the same range before anything else happens,
// the list still has its old size at "about to" and its new size at "done".
class RecordingListObserver : public FileListObserver {
 public:
  explicit RecordingListObserver(const FileList& list) : m_list(list) {}

  // Completed changes in order, as "insert 0..4", "move 1..1 to 3", "mark 2" or "reset"; a change
  // is added at its "done" call.
  std::vector<std::string> events;

  // Cleared by a test that inserts before the end on purpose.
  bool onlyAppends = true;

  void OnEntriesAboutToBeInserted(std::int32_t first, std::int32_t last) override {
    // The last argument is the size expected at the "done" call: with five entries, inserting 5..7
    // must lead to eight.
    Begin("insert", first, last, m_list.Count() + (last - first + 1));
    if (onlyAppends) {
      EXPECT_EQ(first, m_list.Count()) << "entries are only ever appended";
    }
  }
  void OnEntriesInserted(std::int32_t first, std::int32_t last) override {
    End("insert", first, last);
  }
  void OnEntriesAboutToBeRemoved(std::int32_t first, std::int32_t last) override {
    Begin("remove", first, last, m_list.Count() - (last - first + 1));
    // The list must still hold the range here: had it been removed already, last could lie past
    // the end.
    EXPECT_LT(last, m_list.Count());
  }
  void OnEntriesRemoved(std::int32_t first, std::int32_t last) override {
    End("remove", first, last);
  }
  void OnEntriesAboutToBeMoved(std::int32_t first, std::int32_t last,
                               std::int32_t destination) override {
    Begin("move", first, last, m_list.Count());
    EXPECT_LT(last, m_list.Count());
    // A destination from first to last + 1 would mean staying in place, which a Qt model's
    // beginMoveRows refuses.
    EXPECT_TRUE(destination < first || destination > last + 1) << destination;
    m_destination = destination;
  }
  void OnEntriesMoved(std::int32_t first, std::int32_t last, std::int32_t destination) override {
    EXPECT_EQ(destination, m_destination);
    End("move", first, last);
    // End has just added the range as the last event, so the destination goes onto that text; the
    // order of these two lines matters.
    events.back() += " to " + std::to_string(destination);
  }
  void OnEntriesAboutToBeReordered() override { Begin("reorder", 0, 0, m_list.Count()); }
  void OnEntriesReordered(const std::vector<std::int32_t>&,
                          const std::vector<std::int32_t>&) override {
    End("reorder", 0, 0);
  }
  // The new size is not known before a reset, and -1 makes End skip the size check.
  void OnListAboutToBeReset() override { Begin("reset", 0, 0, -1); }
  void OnListReset() override { End("reset", 0, 0); }
  // A mark has one call and no pair, so it must not arrive between the two calls of another
  // change.
  void OnMarkChanged(std::int32_t index) override {
    EXPECT_TRUE(m_open.empty()) << "a mark changed inside " << m_open;
    events.push_back("mark " + std::to_string(index));
  }

  // Catches an "about to" whose "done" did not come by the time the observer goes away.
  ~RecordingListObserver() override { EXPECT_TRUE(m_open.empty()) << m_open << " never ended"; }

 private:
  void Begin(const std::string& what, std::int32_t first, std::int32_t last,
             std::int32_t expectedCount) {
    EXPECT_TRUE(m_open.empty()) << what << " began inside " << m_open;
    EXPECT_LE(first, last);
    // The text serves both as the flag that a change is open and as the range the "done" call has
    // to repeat.
    m_open = what + " " + std::to_string(first) + ".." + std::to_string(last);
    m_expectedCount = expectedCount;
  }
  void End(const std::string& what, std::int32_t first, std::int32_t last) {
    const std::string range = what + " " + std::to_string(first) + ".." + std::to_string(last);
    EXPECT_EQ(m_open, range);
    if (m_expectedCount >= 0) {
      EXPECT_EQ(m_list.Count(), m_expectedCount) << range;
    }
    m_open.clear();
    // A reset has no range, so the 0..0 it was opened with is left out of the event.
    events.push_back(what == "reset" ? what : range);
  }

  const FileList& m_list;
  std::string m_open;
  std::int32_t m_expectedCount = -1;
  std::int32_t m_destination = -1;
};

std::vector<bool> Marks(const FileList& list) {
  std::vector<bool> marks;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    marks.push_back(list.IsChecked(i));
  }
  return marks;
}

TEST(FileList, KeepsPathsExactlyAsGivenInInsertionOrder) {
  FileList list;
  // Surrounding blanks, an empty path, a duplicate, backslashes and bytes that are not UTF-8 all
  // have to come back unchanged.
  const std::vector<std::string> paths = {"b.bin", " a.txt\t",     "",
                                          "b.bin", "C:\\X\\y.DAT", std::string("\xff\xfe", 2)};
  list.AddPaths({paths[0], paths[1], paths[2]});
  list.AddPaths({paths[3], paths[4], paths[5]});
  EXPECT_EQ(list.Paths(), paths);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.PathAt(1), " a.txt\t");
  EXPECT_EQ(Marks(list), std::vector<bool>(6, false));
}

TEST(FileList, DeleteCheckedKeepsTheRestWithTheirMarks) {
  FileList list;
  list.AddPaths({"e0", "e1", "e2", "e3", "e4"});
  for (std::int32_t checked : {0, 2, 3}) {
    list.SetChecked(checked, true);
  }
  list.DeleteChecked();
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{"e1", "e4"}));
  EXPECT_EQ(Marks(list), (std::vector<bool>{false, false}));

  // Entry 1 is now "e4". It is removed, while "e5", added afterwards, comes unchecked and stays.
  list.SetChecked(1, true);
  list.AddPaths({"e5"});
  list.DeleteChecked();
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{"e1", "e5"}));
}

TEST(FileList, DeleteCheckedWithNoneOrAllChecked) {
  FileList list;
  list.AddPaths({"a", "b"});
  list.DeleteChecked();
  EXPECT_EQ(list.Count(), 2);
  list.SetAllChecked(true);
  list.DeleteChecked();
  EXPECT_EQ(list.Count(), 0);
}

TEST(FileList, SetAllCheckedAndToggle) {
  FileList list;
  list.SetAllChecked(true);  // empty: nothing to do
  list.AddPaths({"a", "b", "c"});
  // SetAllChecked on the empty list left nothing behind that would check entries added later.
  EXPECT_EQ(Marks(list), (std::vector<bool>{false, false, false}));
  list.SetAllChecked(true);
  list.AddPaths({"d"});
  EXPECT_EQ(Marks(list), (std::vector<bool>{true, true, true, false}));
  list.ToggleChecked(0);
  list.ToggleChecked(3);
  // Toggling outside the list is ignored, unlike SetChecked, which throws for such positions.
  list.ToggleChecked(-1);  // no row selected
  list.ToggleChecked(4);   // past the end
  EXPECT_EQ(Marks(list), (std::vector<bool>{false, true, true, true}));
  list.SetAllChecked(false);
  EXPECT_EQ(Marks(list), (std::vector<bool>{false, false, false, false}));
}

TEST(FileList, PositionsOutsideTheListFailWithTheirOwnClass) {
  FileList list;
  list.AddPaths({"a", "b", "c"});
  for (std::int32_t index : {-1, 3, 1000}) {
    SCOPED_TRACE(index);
    // PathAt fails with EStringListError and IsChecked with EListError, but with the same message.
    const std::string message = "List index out of bounds (" + std::to_string(index) + ")";
    try {
      (void)list.PathAt(index);
      ADD_FAILURE();
    } catch (const EStringListError& failure) {
      EXPECT_EQ(failure.Message(), message);
    }
    try {
      (void)list.IsChecked(index);
      ADD_FAILURE();
    } catch (const EListError& failure) {
      EXPECT_EQ(failure.Message(), message);
    }
    EXPECT_THROW(list.SetChecked(index, true), EListError);
  }
}

TEST(FileList, ClearAndReplace) {
  FileList list;
  list.AddPaths({"a", "b"});
  list.SetAllChecked(true);
  list.ReplacePaths({"x", "", "x"});
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{"x", "", "x"}));
  EXPECT_EQ(Marks(list), (std::vector<bool>{false, false, false}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(FileList, RunningOutOfRoomKeepsWhatWasAdded) {
  // The argument is the most entries the list may hold. With "a" inside, "b" and "c" fit and "d"
  // is the first too many.
  FileList list(3);
  list.AddPaths({"a"});
  try {
    list.AddPaths({"b", "c", "d", "e"});
    ADD_FAILURE() << "no failure at the limit";
  } catch (const EOutOfResources& failure) {
    EXPECT_STREQ(failure.ClassName(), "EOutOfResources");
    EXPECT_EQ(failure.Message(), "Unable to insert a line");
  }
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{"a", "b", "c"}));

  // A replacement over the limit does not bring the old entries back: the first three new ones
  // stay.
  EXPECT_THROW(list.ReplacePaths({"p", "q", "r", "s"}), EOutOfResources);
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{"p", "q", "r"}));
}

// A load prepares the entries off the window's thread; taking them must be one reset that
// copies nothing, hand back what the list held, and keep to the limit as ReplacePaths does.
TEST(FileList, PreparedEntriesReplaceTheListInOneReset) {
  FileList list(3);
  RecordingListObserver observer(list);
  list.SetObserver(&observer);
  list.AddPaths({"a", "b"});
  list.SetAllChecked(true);
  // Drops the events of filling and marking, so that the replacement alone is recorded.
  observer.events.clear();

  std::optional<FileList::PreparedEntries> prepared = FileList::PrepareEntries({"x", "", "x"});
  ASSERT_TRUE(prepared);
  EXPECT_EQ(prepared->Size(), 3u);
  // The prepared entries are handed over by move, and the former two come back as the result. The
  // new ones start unchecked although the old ones were all checked.
  const FileList::PreparedEntries earlier = list.ReplacePaths(std::move(*prepared));

  EXPECT_EQ(observer.events, std::vector<std::string>{"reset"});
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{"x", "", "x"}));
  EXPECT_EQ(Marks(list), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(earlier.Size(), 2u);

  // The limit applies to prepared entries as well: the exception comes after the first three were
  // taken.
  EXPECT_THROW((void)list.ReplacePaths(*FileList::PrepareEntries({"p", "q", "r", "s"})),
               EOutOfResources);
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{"p", "q", "r"}));
  list.SetObserver(nullptr);
}

TEST(FileList, PreparingStopsWhenAsked) {
  std::atomic<bool> stop{true};
  // A set flag gives no value rather than a partial result.
  EXPECT_FALSE(FileList::PrepareEntries({"a", "b"}, &stop));
  stop = false;
  EXPECT_EQ(FileList::PrepareEntries({"a", "b"}, &stop)->Size(), 2u);
}

// A reader that saw a revision keeps what it read then while the revision stays: every call
// that can change a path or the count must move it, and marks need not.
TEST(FileList, RevisionMovesWithEveryChangeOfThePaths) {
  const struct {
    const char* name;
    std::function<void(FileList&)> change;
    // Whether the revision has to differ afterwards. A call that throws at the limit still changed
    // the paths, since "d" fitted, and a replacement by equal paths counts as a change too, while
    // a move to the same position does not.
    bool moves;
  } cases[] = {
      {"AddPaths", [](FileList& list) { list.AddPaths({"d"}); }, true},
      {"AddPathsPastTheLimit",
       [](FileList& list) {
         EXPECT_THROW(list.AddPaths({"d", "e"}), EOutOfResources);
       },
       true},
      {"DeleteChecked", [](FileList& list) { list.DeleteChecked(); }, true},
      {"Clear", [](FileList& list) { list.Clear(); }, true},
      {"ReplacePathsWithTheSame",
       [](FileList& list) {
         list.ReplacePaths({"a", "b", "c"});
       },
       true},
      {"ReplacePathsPastTheLimit",
       [](FileList& list) {
         EXPECT_THROW(list.ReplacePaths({"c", "b", "a", "z", "y"}), EOutOfResources);
       },
       true},
      {"ReplacePathsPrepared",
       [](FileList& list) {
         (void)list.ReplacePaths(*FileList::PrepareEntries({"a", "b", "c"}));
       },
       true},
      {"InsertPaths", [](FileList& list) { list.InsertPaths(0, {"d"}); }, true},
      {"MoveEntries", [](FileList& list) { list.MoveEntries({2}, {0}); }, true},
      {"MoveEntriesNowhere", [](FileList& list) { list.MoveEntries({1}, {1}); }, false},
      {"SetChecked", [](FileList& list) { list.SetChecked(0, true); }, false},
      {"ToggleChecked", [](FileList& list) { list.ToggleChecked(2); }, false},
      {"SetAllChecked", [](FileList& list) { list.SetAllChecked(true); }, false},
      {"Reads",
       [](FileList& list) {
         EXPECT_EQ(list.PathAt(1), "b");
         EXPECT_EQ(list.Paths().size(), 3u);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileList list(4);
    list.AddPaths({"a", "b", "c"});
    // Gives DeleteChecked an entry to remove; with none checked there would be no change to see.
    list.SetChecked(1, true);
    const std::optional<std::uint64_t> before = list.Revision();
    ASSERT_TRUE(before);
    c.change(list);
    EXPECT_EQ(list.Revision() != before, c.moves);
  }
}

TEST(FileList, TellsItsObserverBeforeAndAfterEachChangeInRanges) {
  FileList list(6);
  RecordingListObserver observer(list);
  list.SetObserver(&observer);
  list.AddPaths({"a", "b", "c", "d", "e"});
  list.AddPaths({});
  list.SetChecked(0, true);
  list.SetChecked(0, true);  // unchanged mark: no repaint
  list.SetChecked(2, true);
  list.SetChecked(3, true);
  list.DeleteChecked();  // runs 2..3 and 0, from the end
  EXPECT_THROW(list.AddPaths({"f", "g", "h", "i", "j"}), EOutOfResources);  // four fit
  list.SetAllChecked(true);
  list.DeleteChecked();
  EXPECT_THROW(list.ReplacePaths({"p", "q", "r", "s", "t", "u", "v"}), EOutOfResources);
  list.Clear();
  // Deleting leaves "b" and "e", so four of the five new paths fit at 2..5, and that insert is
  // completed before the exception. Adding nothing and setting an equal mark record nothing; the
  // last two events are the ReplacePaths that ran over the limit and Clear.
  EXPECT_EQ(observer.events, (std::vector<std::string>{
                                 "insert 0..4", "mark 0", "mark 2", "mark 3", "remove 2..3",
                                 "remove 0..0", "insert 2..5", "mark 0", "mark 1", "mark 2",
                                 "mark 3", "mark 4", "mark 5", "remove 0..5", "reset", "reset"}));
  EXPECT_EQ(list.Count(), 0);
  list.SetObserver(nullptr);
}

TEST(FileList, InsertPathsStandBeforeTheEntryAtTheirPosition) {
  const struct {
    const char* name;
    // Counted before the insert; equal to Count it means appending.
    std::int32_t position;
    std::vector<std::string> paths;
    std::vector<std::string> after;
    std::vector<std::string> events;
  } cases[] = {
      {"AtTheTop", 0, {"x", "y"}, {"x", "y", "a", "b", "c"}, {"insert 0..1"}},
      {"BetweenTheSecondAndTheThird", 2, {"x"}, {"a", "b", "x", "c"}, {"insert 2..2"}},
      {"AtTheEnd", 3, {"x", "y"}, {"a", "b", "c", "x", "y"}, {"insert 3..4"}},
      {"Nothing", 1, {}, {"a", "b", "c"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileList list;
    list.AddPaths({"a", "b", "c"});
    // "b" alone is marked, so a mark left behind at index 1 by an insert above it would show up.
    list.SetChecked(1, true);
    RecordingListObserver observer(list);
    observer.onlyAppends = false;
    list.SetObserver(&observer);
    list.InsertPaths(c.position, c.paths);
    list.SetObserver(nullptr);
    EXPECT_EQ(list.Paths(), c.after);
    EXPECT_EQ(observer.events, c.events);
    // The mark stays with "b"; the new entries are unchecked.
    for (std::int32_t i = 0; i < list.Count(); ++i) {
      EXPECT_EQ(list.IsChecked(i), list.PathAt(i) == "b") << i;
    }
  }
}

TEST(FileList, InsertPathsOutsideTheListOrPastTheLimit) {
  FileList list(4);
  list.AddPaths({"a", "b"});
  // With two entries, 2 would still be allowed as the end; 3 is the first position too far.
  for (std::int32_t position : {-1, 3}) {
    SCOPED_TRACE(position);
    try {
      list.InsertPaths(position, {"x"});
      ADD_FAILURE();
    } catch (const EListError& failure) {
      EXPECT_EQ(failure.Message(), "List index out of bounds (" + std::to_string(position) + ")");
    }
  }
  // Two places are free, so "x" and "y" go in and "z" is dropped; "b" still moves behind them.
  EXPECT_THROW(list.InsertPaths(1, {"x", "y", "z"}), EOutOfResources);
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{"a", "x", "y", "b"}));
}

// ---- DeleteChecked against the walk from the end ----

struct MarkedEntry {
  std::size_t original;  // position before DeleteChecked
  std::string path;
  bool checked;
};

// The plain algorithm: from the last position to the first, remove each checked entry. It runs
// on a linked list so that removing stays cheap at 100,000 entries.
struct WalkFromTheEnd {
  std::vector<MarkedEntry> remaining;
  // Runs of neighbouring removals, last run first, as "remove first..last".
  std::vector<std::string> ranges;

  explicit WalkFromTheEnd(const std::vector<MarkedEntry>& entries) {
    std::list<MarkedEntry> list(entries.begin(), entries.end());
    std::vector<std::size_t> removed;
    // The iterator and i go down together, so that after both steps it stands on position i. erase
    // returns the following entry, from which the next step leads to the one before the gap.
    auto it = list.end();
    std::size_t i = list.size();
    while (i > 0) {
      --it;
      --i;
      if (it->checked) {
        removed.push_back(i);
        it = list.erase(it);
      }
    }
    remaining.assign(list.begin(), list.end());
    // The removed positions descend, so neighbours differ by one. Removed 7, 5, 2, 1 become
    // "remove 7..7", "remove 5..5" and "remove 1..2". Removing from the end leaves lower positions
    // unshifted, so these are both original and current positions.
    for (std::size_t k = 0; k < removed.size();) {
      std::size_t next = k + 1;
      while (next < removed.size() && removed[next] + 1 == removed[next - 1]) {
        ++next;
      }
      ranges.push_back("remove " + std::to_string(removed[next - 1]) + ".." +
                       std::to_string(removed[k]));
      k = next;
    }
  }

  // Entries still present with an original position below `position`.
  std::size_t RemainingBefore(std::size_t position) const {
    // A binary search, which works because the remaining entries keep their ascending original
    // positions.
    return static_cast<std::size_t>(std::partition_point(remaining.begin(), remaining.end(),
                                                         [position](const MarkedEntry& entry) {
                                                           return entry.original < position;
                                                         }) -
                                    remaining.begin());
  }
};

// While the walk from the end has reached position `visited`, its list is the entries before
// that position untouched, then what remains of the rest.
class WalkState {
 public:
  WalkState(const std::vector<MarkedEntry>& entries, const WalkFromTheEnd& walk,
            std::size_t visited)
      : m_entries(entries),
        m_walk(walk),
        m_visited(visited),
        m_remainingBefore(walk.RemainingBefore(visited)) {}

  // Eight entries with 1, 2, 5 and 7 checked leave 0, 3, 4, 6. At visited 5 three of these lie
  // before it, so the count is 5 + 4 - 3 = 6, and At(5) is remaining[3], entry 6.
  std::size_t Count() const { return m_visited + m_walk.remaining.size() - m_remainingBefore; }
  const MarkedEntry& At(std::size_t position) const {
    return position < m_visited ? m_entries[position]
                                : m_walk.remaining[m_remainingBefore + (position - m_visited)];
  }

 private:
  // References: entries and walk have to outlive the state and the observer that builds it.
  const std::vector<MarkedEntry>& m_entries;
  const WalkFromTheEnd& m_walk;
  std::size_t m_visited;
  std::size_t m_remainingBefore;
};

// Records as its base does, and compares the list with the walk's list at every range: before
// it, the range holds exactly the run's checked entries; after it, the list is the walk's
// list once that run is gone. Small lists are compared whole, large ones at the seam and at a
// few random positions, so that 100,000 entries stay fast.
class WalkCheckingObserver : public RecordingListObserver {
 public:
  WalkCheckingObserver(const FileList& list, const std::vector<MarkedEntry>& entries,
                       const WalkFromTheEnd& walk)
      : RecordingListObserver(list), m_list(list), m_entries(entries), m_walk(walk) {}

  std::size_t problemCount = 0;
  std::string firstProblem;

  void OnEntriesAboutToBeRemoved(std::int32_t first, std::int32_t last) override {
    RecordingListObserver::OnEntriesAboutToBeRemoved(first, last);
    const auto end = static_cast<std::size_t>(last) + 1;
    // Before the removal the walk stands just behind the run: positions up to last are untouched
    // and later runs already gone. After it the walk stands at first.
    Compare(WalkState{m_entries, m_walk, end}, "before", first, last);
    // The bound on Count keeps a wrong range from making IsChecked throw, so it ends as a reported
    // problem.
    for (std::int32_t i = first; i <= last && i < m_list.Count(); ++i) {
      if (!m_list.IsChecked(i)) {
        Problem("unchecked entry " + std::to_string(i) + " in the range", first, last);
      }
    }
  }
  void OnEntriesRemoved(std::int32_t first, std::int32_t last) override {
    RecordingListObserver::OnEntriesRemoved(first, last);
    Compare(WalkState{m_entries, m_walk, static_cast<std::size_t>(first)}, "after", first, last);
  }

 private:
  void Compare(const WalkState& expected, const char* when, std::int32_t first, std::int32_t last) {
    const std::string where = std::string(when) + ": ";
    // With different sizes the positions no longer correspond, and reading one could run past the
    // end; so the sizes go first.
    if (static_cast<std::size_t>(m_list.Count()) != expected.Count()) {
      Problem(where + "count " + std::to_string(m_list.Count()) + ", walk has " +
                  std::to_string(expected.Count()),
              first, last);
      return;
    }
    const std::size_t count = expected.Count();
    std::vector<std::size_t> positions;
    if (count <= 256) {
      for (std::size_t i = 0; i < count; ++i) {
        positions.push_back(i);
      }
    } else {
      // Takes two positions on either side of the range, cut off at the list's ends: range 1..1
      // starts at 0 and ends at 3. Subtracting at most first keeps the unsigned value from
      // wrapping round.
      for (std::size_t i = static_cast<std::size_t>(first) - std::min<std::size_t>(first, 2);
           i < std::min<std::size_t>(static_cast<std::size_t>(last) + 3, count); ++i) {
        positions.push_back(i);
      }
      positions.push_back(0);
      positions.push_back(count - 1);
      for (int k = 0; k < 8; ++k) {
        positions.push_back(m_random() % count);
      }
    }
    for (std::size_t position : positions) {
      const auto index = static_cast<std::int32_t>(position);
      if (m_list.PathAt(index) != expected.At(position).path ||
          m_list.IsChecked(index) != expected.At(position).checked) {
        Problem(where + "position " + std::to_string(position) + " holds " + m_list.PathAt(index) +
                    ", walk has " + expected.At(position).path,
                first, last);
        return;
      }
    }
  }
  void Problem(const std::string& what, std::int32_t first, std::int32_t last) {
    // Keeps the text of the first problem and the number of them, so a broken run over 100,000
    // entries gives one readable line.
    if (problemCount++ == 0) {
      firstProblem = "range " + std::to_string(first) + ".." + std::to_string(last) + ", " + what;
    }
  }

  // The base keeps its own list reference private, hence this second one.
  const FileList& m_list;
  const std::vector<MarkedEntry>& m_entries;
  const WalkFromTheEnd& m_walk;
  std::mt19937 m_random{12345};
};

enum class MarkPattern { None, All, EverySecond, EverySecondFromOne, Random };

struct DeleteCase {
  const char* name;
  std::size_t size;
  MarkPattern pattern;
  // Used by MarkPattern::Random; the other patterns leave both numbers at 0.
  unsigned seed = 0;
  unsigned checkedPercent = 0;
};

// GoogleTest finds this by argument lookup and prints the name instead of the bytes of the struct.
void PrintTo(const DeleteCase& row, std::ostream* out) {
  *out << row.name;
}

std::vector<MarkedEntry> MakeEntries(const DeleteCase& row) {
  std::mt19937 random(row.seed);
  std::vector<MarkedEntry> entries;
  entries.reserve(row.size);
  for (std::size_t i = 0; i < row.size; ++i) {
    bool checked = false;
    switch (row.pattern) {
      case MarkPattern::None:
        break;
      case MarkPattern::All:
        checked = true;
        break;
      case MarkPattern::EverySecond:
        checked = i % 2 == 0;
        break;
      case MarkPattern::EverySecondFromOne:
        checked = i % 2 == 1;
        break;
      case MarkPattern::Random:
        // The remainder runs from 0 to 99, so with 10 percent the values 0 to 9 check the entry.
        checked = random() % 100 < row.checkedPercent;
        break;
    }
    entries.push_back(MarkedEntry{i, "entry " + std::to_string(i), checked});
  }
  return entries;
}

class DeleteCheckedWalkTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteCheckedWalkTest, SameListAndRangesAsTheWalkFromTheEnd) {
  const std::vector<MarkedEntry> entries = MakeEntries(GetParam());
  const WalkFromTheEnd walk(entries);

  FileList list;
  std::vector<std::string> paths;
  for (const MarkedEntry& entry : entries) {
    paths.push_back(entry.path);
  }
  list.AddPaths(paths);
  for (const MarkedEntry& entry : entries) {
    // Marks are set before the observer is attached, so its events hold removals alone and can be
    // compared with walk.ranges directly.
    list.SetChecked(static_cast<std::int32_t>(entry.original), entry.checked);
  }

  {
    WalkCheckingObserver observer(list, entries, walk);
    list.SetObserver(&observer);
    list.DeleteChecked();
    list.SetObserver(nullptr);
    EXPECT_EQ(observer.problemCount, 0u) << observer.firstProblem;
    // Equal texts mean the same runs in the same order, last run first, with neighbouring entries
    // told as one range.
    EXPECT_EQ(observer.events, walk.ranges);
  }

  std::vector<std::string> expected;
  for (const MarkedEntry& entry : walk.remaining) {
    expected.push_back(entry.path);
  }
  EXPECT_EQ(list.Paths(), expected);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    ASSERT_FALSE(list.IsChecked(i)) << i;
  }
  // The list works on as usual afterwards.
  list.AddPaths({"added"});
  EXPECT_EQ(list.PathAt(list.Count() - 1), "added");
  EXPECT_EQ(static_cast<std::size_t>(list.Count()), expected.size() + 1);
}

// EverySecond gives the largest number of runs, 50,000 of one entry at the large size;
// EverySecondFromOne keeps entry 0 and removes the last. Lists over 256 entries are compared by
// samples.
INSTANTIATE_TEST_SUITE_P(
    Marks, DeleteCheckedWalkTest,
    ::testing::Values(DeleteCase{"Empty", 0, MarkPattern::All},
                      DeleteCase{"OneChecked", 1, MarkPattern::All},
                      DeleteCase{"OneUnchecked", 1, MarkPattern::None},
                      DeleteCase{"SmallHalfSeed1", 12, MarkPattern::Random, 1, 50},
                      DeleteCase{"SmallHalfSeed2", 12, MarkPattern::Random, 2, 50},
                      DeleteCase{"SmallHalfSeed3", 12, MarkPattern::Random, 3, 50},
                      DeleteCase{"MediumFewSeed4", 300, MarkPattern::Random, 4, 10},
                      DeleteCase{"MediumMostSeed5", 1000, MarkPattern::Random, 5, 90},
                      DeleteCase{"MediumEverySecond", 1000, MarkPattern::EverySecond},
                      DeleteCase{"LargeEverySecond", 100000, MarkPattern::EverySecond},
                      DeleteCase{"LargeEverySecondFromOne", 100000,
                                 MarkPattern::EverySecondFromOne},
                      DeleteCase{"LargeHalfSeed6", 100000, MarkPattern::Random, 6, 50},
                      DeleteCase{"LargeFewSeed7", 100000, MarkPattern::Random, 7, 3},
                      DeleteCase{"LargeAll", 100000, MarkPattern::All},
                      DeleteCase{"LargeNone", 100000, MarkPattern::None}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// An observer that fails part-way leaves a whole list behind: every range told as done is
// gone, the rest is still there with its marks, and a second DeleteChecked finishes the job.
class ThrowingObserver : public RecordingListObserver {
 public:
  ThrowingObserver(const FileList& list, bool inAboutTo, int throwAtRange)
      : RecordingListObserver(list), m_inAboutTo(inAboutTo), m_throwAtRange(throwAtRange) {}

  void OnEntriesAboutToBeRemoved(std::int32_t first, std::int32_t last) override {
    // Ranges are counted from 1 and in the chosen phase alone. Throwing before the base call
    // leaves no change open in the recorder, whose destructor would report one.
    if (m_inAboutTo && ++m_ranges == m_throwAtRange) {
      throw std::runtime_error("view gave up");
    }
    RecordingListObserver::OnEntriesAboutToBeRemoved(first, last);
  }
  void OnEntriesRemoved(std::int32_t first, std::int32_t last) override {
    // The base closes the range first, so the exception comes after a completed removal.
    RecordingListObserver::OnEntriesRemoved(first, last);
    if (!m_inAboutTo && ++m_ranges == m_throwAtRange) {
      throw std::runtime_error("view gave up");
    }
  }

 private:
  bool m_inAboutTo;
  int m_throwAtRange;
  int m_ranges = 0;
};

struct ThrowCase {
  const char* name;
  bool inAboutTo;
  int throwAtRange;
  // The list after the exception and before the second DeleteChecked.
  std::vector<std::string> afterThrow;
  std::vector<bool> marksAfterThrow;
};

void PrintTo(const ThrowCase& row, std::ostream* out) {
  *out << row.name;
}

class DeleteCheckedThrowTest : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(DeleteCheckedThrowTest, LeavesAWholeList) {
  // e1..e2, e5 and e7 are checked: ranges 7..7, 5..5, 1..2.
  FileList list;
  list.AddPaths({"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7"});
  for (std::int32_t checked : {1, 2, 5, 7}) {
    list.SetChecked(checked, true);
  }
  {
    ThrowingObserver observer(list, GetParam().inAboutTo, GetParam().throwAtRange);
    list.SetObserver(&observer);
    EXPECT_THROW(list.DeleteChecked(), std::runtime_error);
    // The observer ends with this block, and the second DeleteChecked below must not notify it.
    list.SetObserver(nullptr);
  }
  EXPECT_EQ(list.Paths(), GetParam().afterThrow);
  EXPECT_EQ(Marks(list), GetParam().marksAfterThrow);

  // The marks of the ranges not reached are still set, so a second call removes what is left;
  // after the last range it finds nothing to do.
  list.DeleteChecked();
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{"e0", "e3", "e4", "e6"}));
}

// In BeforeTheSecondRange 7..7 is gone and the exception comes before 5..5, so "e5", "e1" and "e2"
// keep their marks. In AfterTheSecondRange "e5" is gone too and the run 1..2 remains.
INSTANTIATE_TEST_SUITE_P(
    ObserverFailures, DeleteCheckedThrowTest,
    ::testing::Values(
        ThrowCase{"BeforeTheFirstRange",
                  true,
                  1,
                  {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7"},
                  {false, true, true, false, false, true, false, true}},
        ThrowCase{"BeforeTheSecondRange",
                  true,
                  2,
                  {"e0", "e1", "e2", "e3", "e4", "e5", "e6"},
                  {false, true, true, false, false, true, false}},
        ThrowCase{"AfterTheSecondRange",
                  false,
                  2,
                  {"e0", "e1", "e2", "e3", "e4", "e6"},
                  {false, true, true, false, false, false}},
        ThrowCase{
            "AfterTheLastRange", false, 3, {"e0", "e3", "e4", "e6"}, {false, false, false, false}}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessor
