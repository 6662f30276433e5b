#include "project/FileList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Errors.h"

namespace tessor {
namespace {

// Records every notification and checks the two-phase contract as a Qt model relies on it:
// each "about to" is answered by its "done" with the same range before anything else happens,
// the list still has its old size at "about to" and its new size at "done".
class RecordingListObserver : public FileListObserver {
 public:
  explicit RecordingListObserver(const FileList& list) : m_list(list) {}

  std::vector<std::string> events;

  void OnEntriesAboutToBeInserted(std::int32_t first, std::int32_t last) override {
    Begin("insert", first, last, m_list.Count() + (last - first + 1));
    EXPECT_EQ(first, m_list.Count()) << "entries are only ever appended";
  }
  void OnEntriesInserted(std::int32_t first, std::int32_t last) override {
    End("insert", first, last);
  }
  void OnEntriesAboutToBeRemoved(std::int32_t first, std::int32_t last) override {
    Begin("remove", first, last, m_list.Count() - (last - first + 1));
    EXPECT_LT(last, m_list.Count());
  }
  void OnEntriesRemoved(std::int32_t first, std::int32_t last) override {
    End("remove", first, last);
  }
  void OnListAboutToBeReset() override { Begin("reset", 0, 0, -1); }
  void OnListReset() override { End("reset", 0, 0); }
  void OnMarkChanged(std::int32_t index) override {
    EXPECT_TRUE(m_open.empty()) << "a mark changed inside " << m_open;
    events.push_back("mark " + std::to_string(index));
  }

  ~RecordingListObserver() override { EXPECT_TRUE(m_open.empty()) << m_open << " never ended"; }

 private:
  void Begin(const std::string& what, std::int32_t first, std::int32_t last,
             std::int32_t expectedCount) {
    EXPECT_TRUE(m_open.empty()) << what << " began inside " << m_open;
    EXPECT_LE(first, last);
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
    events.push_back(what == "reset" ? what : range);
  }

  const FileList& m_list;
  std::string m_open;
  std::int32_t m_expectedCount = -1;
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
  EXPECT_EQ(Marks(list), (std::vector<bool>{false, false, false}));
  list.SetAllChecked(true);
  list.AddPaths({"d"});
  EXPECT_EQ(Marks(list), (std::vector<bool>{true, true, true, false}));
  list.ToggleChecked(0);
  list.ToggleChecked(3);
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

  EXPECT_THROW(list.ReplacePaths({"p", "q", "r", "s"}), EOutOfResources);
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{"p", "q", "r"}));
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
  EXPECT_EQ(observer.events, (std::vector<std::string>{
                                 "insert 0..4", "mark 0", "mark 2", "mark 3", "remove 2..3",
                                 "remove 0..0", "insert 2..5", "mark 0", "mark 1", "mark 2",
                                 "mark 3", "mark 4", "mark 5", "remove 0..5", "reset", "reset"}));
  EXPECT_EQ(list.Count(), 0);
  list.SetObserver(nullptr);
}

}  // namespace
}  // namespace tessor
