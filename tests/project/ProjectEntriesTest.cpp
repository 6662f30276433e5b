// Where a project's entries lead: below the project file's own folder.
#include "project/ProjectEntries.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tessor {
namespace {

TEST(ProjectEntriesTest, TheProjectsFolderAsItsPathSpellsIt) {
  // The folder is the text before the last slash, with nothing tidied: "t//game.tpk" keeps "t/".
  // The root keeps its slash, since an empty folder would mean the working folder instead.
  const struct {
    std::string project;
    std::string folder;
  } cases[] = {
      {"game.tpk", ""},
      {"t/game.tpk", "t"},
      {"../t/game.tpk", "../t"},
      {"/game.tpk", "/"},
      {"/w/t/game.tpk", "/w/t"},
      {"./game.tpk", "."},
      {"t//game.tpk", "t/"},
      {"t/sub/", "t/sub"},
      {"/", "/"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project);
    EXPECT_EQ(ProjectFolderOf(c.project), c.folder);
  }
}

TEST(ProjectEntriesTest, RelativeEntriesGoBelowTheFolderOthersStay) {
  // One entry for each case: plain, nested, climbing out, absolute and empty. The empty one stays
  // empty; joined to the folder it would name the folder itself.
  const std::vector<std::string> entries = {"a.png", "assets/b.png", "../c.bin", "/abs/d.bin", ""};
  EXPECT_EQ(EntryFiles(entries, "t"), (std::vector<std::string>{"t/a.png", "t/assets/b.png",
                                                                "t/../c.bin", "/abs/d.bin", ""}));
  // The root already ends in a slash, so the join must not add a second one.
  EXPECT_EQ(EntryFiles(entries, "/"),
            (std::vector<std::string>{"/a.png", "/assets/b.png", "/../c.bin", "/abs/d.bin", ""}));
  EXPECT_EQ(EntryFiles(entries, ""), entries);  // the working folder: as written

  // A relative folder is completed with the working folder, while ".." stays in the path as
  // written. With "/w" the working folder plays no part.
  char working[4096];
  ASSERT_NE(::getcwd(working, sizeof working), nullptr);
  const std::string here = working;
  EXPECT_EQ(AbsoluteEntries(entries, "t"),
            (std::vector<std::string>{here + "/t/a.png", here + "/t/assets/b.png",
                                      here + "/t/../c.bin", "/abs/d.bin", ""}));
  EXPECT_EQ(
      AbsoluteEntries(entries, "/w"),
      (std::vector<std::string>{"/w/a.png", "/w/assets/b.png", "/w/../c.bin", "/abs/d.bin", ""}));
}

}  // namespace
}  // namespace tessor
