/*
 * Checks when a list counts as holding unsaved changes. Each case starts from a list of two paths
 * marked as saved, applies one edit and then asks the question. A last test asks it of a save
 * point that was never marked.
 */
#include "project/ListSavePoint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tessor {
namespace {

using Paths = std::vector<std::string>;

struct SavePointCase {
  // Also used as the GoogleTest name of the case, so it must be unique and free of spaces and
  // punctuation.
  const char* name;
  // What happens to a list holding a and b, marked as saved, before the question.
  std::function<void(FileList&, ListSavePoint&)> edit;
  bool unsaved;
};

class ListSavePointTest : public ::testing::TestWithParam<SavePointCase> {};

TEST_P(ListSavePointTest, TellsWhetherTheListWouldBeLost) {
  FileList list;
  ListSavePoint savePoint;
  list.AddPaths({"a", "b"});
  // Has to come before the edit, since the answer is measured against the paths given here.
  savePoint.Mark(list, list.Paths());
  GetParam().edit(list, savePoint);
  EXPECT_EQ(savePoint.Unsaved(list), GetParam().unsaved);
}

// The answer depends on the paths and their order, not on how many edits were made or on the check
// marks. An emptied list is the exception: it differs from the saved one but has nothing left to
// lose.
INSTANTIATE_TEST_SUITE_P(
    Edits, ListSavePointTest,
    ::testing::Values(
        SavePointCase{"Unchanged", [](FileList&, ListSavePoint&) {}, false},
        SavePointCase{"MarksOnly", [](FileList& list, ListSavePoint&) { list.SetAllChecked(true); },
                      false},
        SavePointCase{"Added", [](FileList& list, ListSavePoint&) { list.AddPaths({"c"}); }, true},
        SavePointCase{"AddedThenDeletedAgain",
                      [](FileList& list, ListSavePoint&) {
                        list.AddPaths({"c"});
                        // The new path went in behind a and b, so it is row 2; deleting it brings
                        // back exactly the saved paths.
                        list.SetChecked(2, true);
                        list.DeleteChecked();
                      },
                      false},
        SavePointCase{"Reordered",
                      [](FileList& list, ListSavePoint&) {
                        list.ReplacePaths({"b", "a"});
                      },
                      true},
        SavePointCase{"SameLengthOtherPath",
                      [](FileList& list, ListSavePoint&) {
                        // Keeps the count at two, so comparing lengths alone would miss this
                        // change.
                        list.ReplacePaths({"a", "c"});
                      },
                      true},
        SavePointCase{"EmptiedNothingToLose", [](FileList& list, ListSavePoint&) { list.Clear(); },
                      false},
        SavePointCase{"ChangedThenSavedAgain",
                      [](FileList& list, ListSavePoint& savePoint) {
                        list.AddPaths({"c"});
                        savePoint.Mark(list, list.Paths());
                      },
                      false}),
    [](const ::testing::TestParamInfo<SavePointCase>& info) { return info.param.name; });

// Before anything was loaded or saved, every entry would be lost.
TEST(ListSavePointStart, AnyEntryIsUnsavedAndAnEmptyListIsNot) {
  FileList list;
  const ListSavePoint savePoint;
  EXPECT_FALSE(savePoint.Unsaved(list));
  // An entry with an empty path still counts as an entry, so the list is no longer empty.
  list.AddPaths({""});
  EXPECT_TRUE(savePoint.Unsaved(list));
}

}  // namespace
}  // namespace tessor
