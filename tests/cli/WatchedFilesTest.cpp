// Which folders the watch arms, and which file an event in them concerns.
#include "cli/WatchedFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>

#include "tests/support/TemporaryFolder.h"

namespace tessor::cli {
namespace {

using testing::TemporaryFolder;

TEST(WatchedFiles, EachFileIsWatchedInItsFolderOrTheNearestOneThatExists) {
  const TemporaryFolder folder;
  ASSERT_EQ(::mkdir((folder / "assets").c_str(), 0700), 0);
  const WatchedFiles watched({folder / "game.tpk", folder / "assets/a.png", folder / "assets/b.png",
                              folder / "later/deeper/c.png"});
  EXPECT_EQ(watched.Folders(), (std::set<std::string>{folder.Path(), folder / "assets"}));

  const struct {
    FolderEvent event;
    std::optional<std::string> concerned;
  } cases[] = {
      {{folder / "assets", "b.png"}, folder / "assets/b.png"},
      {{folder.Path(), "game.tpk"}, folder / "game.tpk"},
      // The missing folder's name in the folder above it leads to the file below.
      {{folder.Path(), "later"}, folder / "later/deeper/c.png"},
      // Other names, such as the package written beside the sources, concern nothing.
      {{folder.Path(), "game.tedf"}, std::nullopt},
      {{folder / "assets", ".a.png.tmp-1-1"}, std::nullopt},
      // The folder itself gone or moved.
      {{folder / "assets", ""}, folder / "assets/a.png"},
      {{"/elsewhere", "a.png"}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(watched.Concerned(c.event), c.concerned) << c.event.folder << " " << c.event.name;
  }
}

TEST(WatchedFiles, RelativeFilesAreWatchedInTheirAbsoluteFolder) {
  const WatchedFiles watched({"a.png"});
  char working[4096];
  ASSERT_NE(::getcwd(working, sizeof working), nullptr);
  EXPECT_EQ(watched.Folders(), std::set<std::string>{working});
  EXPECT_EQ(watched.Concerned({working, "a.png"}), std::optional<std::string>("a.png"));
}

}  // namespace
}  // namespace tessor::cli
