// Whether an input is the very file a save is about to replace, however it is spelled.
#include "core/io/WriteTarget.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::TemporaryFolder;
using testing::WriteFileBytes;

class WriteTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(folder / "out.tedf", "previous package");
    WriteFileBytes(folder / "source.bin", "source");
    ASSERT_EQ(::mkdir((folder / "sub").c_str(), 0700), 0);
    ASSERT_EQ(::link((folder / "out.tedf").c_str(), (folder / "hard.bin").c_str()), 0);
    ASSERT_EQ(::symlink("out.tedf", (folder / "soft.bin").c_str()), 0);
    ASSERT_EQ(::symlink("source.bin", (folder / "to-source.tedf").c_str()), 0);
    ASSERT_EQ(::symlink("new.tedf", (folder / "dangling.bin").c_str()), 0);
    ASSERT_EQ(::symlink(folder.Path().c_str(), (folder / "here").c_str()), 0);
  }

  TemporaryFolder folder;
};

TEST_F(WriteTargetTest, KnowsTheTargetHoweverAnInputNamesIt) {
  struct Case {
    const char* name;
    std::string target;
    std::string input;
    bool same;
  };
  const Case cases[] = {
      {"SamePath", folder / "out.tedf", folder / "out.tedf", true},
      {"AnotherSpelling", folder / "out.tedf", folder / "./sub/../out.tedf", true},
      {"HardLink", folder / "out.tedf", folder / "hard.bin", true},
      {"SymlinkToTheTarget", folder / "out.tedf", folder / "soft.bin", true},
      {"TargetIsASymlinkToTheInput", folder / "to-source.tedf", folder / "source.bin", true},
      {"ThroughASymlinkedFolder", folder / "out.tedf", folder / "here/out.tedf", true},
      {"AnotherFile", folder / "out.tedf", folder / "source.bin", false},
      {"AMissingInput", folder / "out.tedf", folder / "gone.bin", false},
      {"AFolder", folder / "out.tedf", folder / "sub", false},
      // Nothing at the target yet: only a path that leads there is the target.
      {"NewTargetSamePath", folder / "new.tedf", folder / "new.tedf", true},
      {"NewTargetAnotherSpelling", folder / "new.tedf", folder / "sub/../new.tedf", true},
      {"NewTargetThroughASymlinkedFolder", folder / "new.tedf", folder / "here/new.tedf", true},
      {"NewTargetDanglingSymlinkToIt", folder / "new.tedf", folder / "dangling.bin", true},
      // A missing path is told apart by its last name only where that name is plain.
      {"NewTargetBackOutOfAMissingFolder", folder / "new.tedf", folder / "gone/../new.tedf", true},
      {"NewTargetEndingInDot", folder / "new.tedf", folder / "sub/../new.tedf/.", false},
      {"NewTargetAnExistingInput", folder / "new.tedf", folder / "source.bin", false},
      {"NewTargetAnotherMissingInput", folder / "new.tedf", folder / "gone.bin", false},
      {"NewTargetAnEmptyPath", folder / "new.tedf", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteTarget(c.target).IsReadBy(c.input), c.same);
  }
}

// A relative input is taken from the working folder, as the save takes a relative target.
TEST_F(WriteTargetTest, RelativePathsMeetAbsoluteOnes) {
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
  const bool existing = WriteTarget("out.tedf").IsReadBy(folder / "out.tedf");
  const bool missing = WriteTarget(folder / "new.tedf").IsReadBy("./new.tedf");
  const bool other = WriteTarget("out.tedf").IsReadBy("source.bin");
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_TRUE(existing);
  EXPECT_TRUE(missing);
  EXPECT_FALSE(other);
}

}  // namespace
}  // namespace tessor
