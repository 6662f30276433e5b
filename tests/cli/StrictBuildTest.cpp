// build --strict: every listed file, or no package at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/cli/ProgramRun.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {
namespace {

class StrictBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(m_folder / "a.bin", "first");
    WriteFileBytes(m_folder / "b.bin", "second");
    // This path is also the -o target in Build, and plain text stands in for a package, so finding
    // these exact bytes later shows that the build left the old file alone.
    WriteFileBytes(m_folder / "previous.tedf", "the previous package, byte for byte");
  }

  // Writes entries to game.tpk one per line, in order and unchecked, so a test can list missing
  // names or the same name twice. The extra options in more go after --strict.
  ProgramResult Build(const std::vector<std::string>& entries,
                      const std::vector<std::string>& more = {}) {
    std::string project;
    for (const std::string& entry : entries) {
      project += entry + "\r\n";
    }
    WriteFileBytes(m_folder / "game.tpk", project);
    std::vector<std::string> args = {"build", m_folder / "game.tpk", "-o",
                                     m_folder / "previous.tedf", "--strict"};
    args.insert(args.end(), more.begin(), more.end());
    return RunTessorPak(args);
  }

  TemporaryFolder m_folder;
};

TEST_F(StrictBuild, EveryMissingEntryIsNamedWithItsRowAndThePreviousPackageStays) {
  // Five rows with a.bin listed twice: rows count from 1, so the gaps are 2 and 4, and the
  // repeated name still counts towards the total of 5.
  const ProgramResult run = Build({"a.bin", "gone.bin", "b.bin", "sub/also-gone.bin", "a.bin"},
                                  {"--depfile", m_folder / "game.d"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tessor-pak build: entry 2 missing: gone.bin\n"
            "tessor-pak build: entry 4 missing: sub/also-gone.bin\n"
            "tessor-pak build: --strict: 2 of 5 files missing; nothing written\n");
  EXPECT_EQ(ReadFileBytes(m_folder / "previous.tedf"), "the previous package, byte for byte");
  EXPECT_FALSE(PathExists(m_folder / "game.d"));
  // Comparing the whole listing also catches a leftover temporary file under a name the test could
  // not predict.
  EXPECT_EQ(SortedNamesIn(m_folder.Path()),
            (std::vector<std::string>{"a.bin", "b.bin", "game.tpk", "previous.tedf"}));
}

TEST_F(StrictBuild, AFolderCountsAsMissingAndAFileNoOneMayReadIsNamedWithWhy) {
  ASSERT_EQ(::mkdir((m_folder / "folder").c_str(), 0700), 0);
  // Mode 0600 lets the owner read the fifo, so the refusal has to come from its type, not its
  // permissions.
  ASSERT_EQ(::mkfifo((m_folder / "fifo").c_str(), 0600), 0);
  const ProgramResult run = Build({"folder", "a.bin", "fifo"});
  EXPECT_EQ(run.status, 1);
  // The folder counts as missing and the fifo as unreadable; the summary keeps the two counts
  // apart, 1 and 1 of 3.
  EXPECT_EQ(run.err,
            "tessor-pak build: entry 1 missing: folder\n"
            "tessor-pak build: entry 3 cannot be read: fifo: Not a regular file\n"
            "tessor-pak build: --strict: 1 of 3 files missing, 1 unreadable; nothing written\n");
  EXPECT_EQ(ReadFileBytes(m_folder / "previous.tedf"), "the previous package, byte for byte");
}

TEST_F(StrictBuild, WithEveryFileThereItBuildsAsWithoutTheOption) {
  // Both runs get the same seed so that their packages can be compared byte for byte.
  const ProgramResult strict = Build({"a.bin", "b.bin"}, {"--seed", "5"});
  ASSERT_EQ(strict.status, 0) << strict.err;
  const std::string strictPackage = ReadFileBytes(m_folder / "previous.tedf");
  // Uses the game.tpk that Build left behind; only --strict and the output path differ.
  const ProgramResult plain =
      RunTessorPak({"build", m_folder / "game.tpk", "-o", m_folder / "plain.tedf", "--seed", "5"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(strict.out, plain.out);
  EXPECT_EQ(strictPackage, ReadFileBytes(m_folder / "plain.tedf"));
}

}  // namespace
}  // namespace tessor::testing
