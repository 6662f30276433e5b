// Snapshots of the list for undo: what comes back, and what is shared.
#include <gtest/gtest.h>

#include "core/base/Errors.h"
#include "project/FileList.h"
#include "project/ListSnapshot.h"

namespace tessor {
namespace {

TEST(ListSnapshot, RestoreBringsBackPathsMarksAndProject) {
  FileList list;
  list.AddPaths({"a", "b", "", "a"});
  list.SetChecked(1, true);
  list.SetChecked(3, true);
  const ListSnapshot before = ListSnapshot::Take(list, "/p/game.tpk");

  // Removes rows 1 and 3, then adds a path and checks every row, so paths and marks both differ
  // from the snapshot before it is restored.
  list.DeleteChecked();
  list.AddPaths({"c"});
  list.SetAllChecked(true);
  before.RestoreInto(list);

  EXPECT_EQ(list.Paths(), (std::vector<std::string>{"a", "b", "", "a"}));
  EXPECT_EQ(list.Marks(), (std::vector<bool>{false, true, false, true}));
  // The project path is read from the snapshot itself; RestoreInto is handed only the list.
  EXPECT_EQ(before.CurrentProject(), "/p/game.tpk");
}

TEST(ListSnapshot, MarkChangesSharePathsAndPathChangesDoNot) {
  FileList list;
  list.AddPaths({"a", "b"});
  const ListSnapshot first = ListSnapshot::Take(list, "");
  list.SetChecked(0, true);
  // The earlier snapshot is passed so that unchanged paths can be shared with it instead of being
  // stored twice.
  const ListSnapshot marked = ListSnapshot::Take(list, "", &first);
  // Compares addresses, not contents: equal but separate copies would fail here.
  EXPECT_EQ(&marked.Paths(), &first.Paths());
  EXPECT_FALSE(marked.SameAs(first));

  list.AddPaths({"c"});
  const ListSnapshot added = ListSnapshot::Take(list, "", &marked);
  EXPECT_NE(&added.Paths(), &marked.Paths());
  EXPECT_EQ(added.Paths(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ListSnapshot, SameAsComparesEverythingKept) {
  FileList list;
  list.AddPaths({"a"});
  const ListSnapshot one = ListSnapshot::Take(list, "x");
  EXPECT_TRUE(one.SameAs(ListSnapshot::Take(list, "x", &one)));
  // Taken without an earlier snapshot to share from, so equality has to come from the contents.
  EXPECT_TRUE(one.SameAs(ListSnapshot::Take(list, "x")));
  EXPECT_FALSE(one.SameAs(ListSnapshot::Take(list, "y", &one)));
  // The same paths again after a change still count as the same.
  list.ReplacePaths({"a"});
  EXPECT_TRUE(one.SameAs(ListSnapshot::Take(list, "x", &one)));
}

TEST(ListSnapshot, RestorePastTheLimitKeepsWhatFits) {
  FileList big;
  big.AddPaths({"a", "b", "c"});
  const ListSnapshot snapshot = ListSnapshot::Take(big, "");
  // This list takes at most two entries, one fewer than the snapshot holds.
  FileList small(2);
  EXPECT_THROW(snapshot.RestoreInto(small), EOutOfResources);
  // The restore is not undone when it throws: a and b stay in the list and only c is left out.
  EXPECT_EQ(small.Paths(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace tessor
