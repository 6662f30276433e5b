#include "core/io/MakeFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/base/Errors.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::TemporaryFolder;

// The permission bits of path, or -1 when it is not a folder.
int FolderMode(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return -1;
  }
  return static_cast<int>(info.st_mode & 07777);
}

TEST(MakeFolders, MakesEveryMissingFolderPrivateAndLeavesExistingOnesAsTheyAre) {
  TemporaryFolder folder;
  ASSERT_EQ(::mkdir((folder / "shared").c_str(), 0755), 0);
  ASSERT_EQ(::chmod((folder / "shared").c_str(), 0755), 0);  // whatever the umask
  const mode_t mask = ::umask(0);
  MakeFolders(folder / "shared/a/b/c");
  ::umask(mask);
  EXPECT_EQ(FolderMode(folder / "shared"), 0755);
  for (const char* made : {"shared/a", "shared/a/b", "shared/a/b/c"}) {
    EXPECT_EQ(FolderMode(folder / made), 0700) << made;
  }
  // Already there, whole or in part, trailing slash or not.
  EXPECT_NO_THROW(MakeFolders(folder / "shared/a/b/c"));
  EXPECT_NO_THROW(MakeFolders(folder / "shared/a/b/c/"));
  EXPECT_NO_THROW(MakeFolders(folder / "shared"));
  EXPECT_NO_THROW(MakeFolders(""));
}

// A file, or a link leading nowhere, where a folder should be cannot stand for the folder.
TEST(MakeFolders, SomethingElseWhereAFolderIsExpectedNamesThatPlace) {
  TemporaryFolder folder;
  testing::WriteFileBytes(folder / "file", "x");
  ASSERT_EQ(::symlink((folder / "nowhere").c_str(), (folder / "dangling").c_str()), 0);
  const struct {
    std::string path;
    std::string named;  // the first folder that could not be made
    int errorNumber;
  } cases[] = {
      {folder / "file", folder / "file", EEXIST},
      {folder / "file/sub", folder / "file/sub", ENOTDIR},
      {folder / "file/sub/deeper", folder / "file/sub", ENOTDIR},
      {folder / "dangling", folder / "dangling", EEXIST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      MakeFolders(c.path);
      ADD_FAILURE() << "made";
    } catch (const EFCreateError& failure) {
      EXPECT_EQ(failure.Message(), CannotCreateFile(c.named, c.errorNumber).Message());
    }
  }
  EXPECT_EQ(testing::ReadFileBytes(folder / "file"), "x");
}

}  // namespace
}  // namespace tessor
