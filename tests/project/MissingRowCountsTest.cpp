#include "project/MissingRowCounts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using namespace std::chrono_literals;
using testing::TemporaryFolder;
using testing::WriteFileBytes;

constexpr auto kLongWait = std::chrono::seconds(10);

// A small tree: two files, a folder (which a build skips as it does a missing file) and a
// FIFO, which is there like any file; four names that are not.
struct SmallTree {
  TemporaryFolder folder;
  std::vector<std::string> paths;

  SmallTree() {
    WriteFileBytes(folder / "a", "a");
    WriteFileBytes(folder / "b", "b");
    EXPECT_EQ(::mkdir((folder / "sub").c_str(), 0700), 0);
    EXPECT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    paths = {folder / "gone1", folder / "a", folder / "gone2", folder / "sub", folder / "pipe",
             folder / "b",     "",           folder / "b"};
  }
};

TEST(MissingOnDiskTest, TellsWhatABuildSkips) {
  SmallTree tree;
  std::vector<bool> missing;
  for (const std::string& path : tree.paths) {
    missing.push_back(MissingOnDisk(path));
  }
  EXPECT_EQ(missing, (std::vector<bool>{true, false, true, true, false, false, true, false}));
  FileList list;
  list.AddPaths(tree.paths);
  EXPECT_EQ(MissingRows(list, ""), (std::vector<std::int32_t>{0, 2, 3, 6}));
  // Relative entries are looked for below the folder given, as a build finds them.
  FileList relative;
  relative.AddPaths({"a", "gone1", "sub", "b"});
  EXPECT_EQ(MissingRows(relative, tree.folder.Path()), (std::vector<std::int32_t>{1, 2}));
}

// Every row's count of missing rows above it, whatever the chunk size, a chunk of one row, a
// chunk ending inside the list and one larger than the list.
TEST(MissingRowCountsTest, CountsMissingRowsAboveEachRow) {
  SmallTree tree;
  const std::vector<std::int32_t> expected = {0, 1, 1, 2, 3, 3, 3, 4};
  for (const std::int32_t chunk : {1, 3, 100}) {
    MissingRowCounts counts(MissingOnDisk, chunk);
    counts.Recount(tree.paths, 5, MissingRowCounts::Clock::now());
    for (std::int32_t row = 0; row < static_cast<std::int32_t>(expected.size()); ++row) {
      EXPECT_EQ(counts.WaitMissingAbove(row, 5, kLongWait), expected[static_cast<std::size_t>(row)])
          << "row " << row << ", chunk " << chunk;
    }
    // No row past the list, none before it, and nothing for another revision.
    EXPECT_EQ(counts.MissingAbove(8, 5), std::nullopt);
    EXPECT_EQ(counts.MissingAbove(-1, 5), std::nullopt);
    EXPECT_EQ(counts.MissingAbove(3, 6), std::nullopt);
  }
}

// What the disk says is read when counted: a file removed after a count shows at the next.
TEST(MissingRowCountsTest, ACountAgainSeesTheDiskAsItIsThen) {
  SmallTree tree;
  MissingRowCounts counts;
  counts.Recount(tree.paths, 1, MissingRowCounts::Clock::now());
  EXPECT_EQ(counts.WaitMissingAbove(7, 1, kLongWait), 4);
  ASSERT_EQ(::unlink(tree.paths[1].c_str()), 0);
  EXPECT_EQ(counts.MissingAbove(7, 1), 4);
  counts.Recount(tree.paths, 1, MissingRowCounts::Clock::now());
  EXPECT_EQ(counts.WaitMissingAbove(7, 1, kLongWait), 5);
}

TEST(MissingRowCountsTest, KnowsWhenItsCountWasStarted) {
  MissingRowCounts counts;
  const auto start = MissingRowCounts::Clock::now();
  EXPECT_FALSE(counts.CountedSince(0, start - 1h));
  // Done once it has passed the last row: the rows are counted in one chunk.
  counts.Recount({"/dev/null", "/dev/null"}, 3, start);
  EXPECT_EQ(counts.WaitMissingAbove(1, 3, kLongWait), 0);
  EXPECT_TRUE(counts.CountedSince(3, start));
  EXPECT_TRUE(counts.CountedSince(3, start - 1s));
  EXPECT_FALSE(counts.CountedSince(3, start + 1s));
  EXPECT_FALSE(counts.CountedSince(4, start - 1s));
}

// A count in progress answers the rows it has passed and nothing below them; a newer count
// overtakes it at its next chunk, and its rows are never mixed into the newer one.
TEST(MissingRowCountsTest, AnUnfinishedCountAnswersOnlyTheRowsItPassed) {
  std::atomic<bool> release{false};
  MissingRowCounts counts(
      [&](const std::string& path) {
        // Row "hold" waits until the test lets it go on.
        while (path == "hold" && !release) {
          std::this_thread::sleep_for(1ms);
        }
        return path == "missing";
      },
      2);
  counts.Recount({"missing", "x", "missing", "hold", "x", "x"}, 1, MissingRowCounts::Clock::now());
  EXPECT_EQ(counts.WaitMissingAbove(2, 1, kLongWait), 1);
  EXPECT_EQ(counts.WaitMissingAbove(3, 1, 50ms), std::nullopt);
  EXPECT_EQ(counts.MissingAbove(5, 1), std::nullopt);

  // Under way, the count stands for now however long ago it started.
  EXPECT_TRUE(counts.CountedSince(1, MissingRowCounts::Clock::now() + 1h));

  counts.Recount({"x", "missing", "x"}, 2, MissingRowCounts::Clock::now());
  EXPECT_EQ(counts.MissingAbove(1, 1), std::nullopt);
  release = true;
  EXPECT_EQ(counts.WaitMissingAbove(2, 2, kLongWait), 1);
  EXPECT_EQ(counts.WaitMissingAbove(1, 2, kLongWait), 0);
}

// Going away during a long count stops it at its next chunk instead of waiting for the list.
TEST(MissingRowCountsTest, EndsDuringACount) {
  std::atomic<int> looked{0};
  {
    MissingRowCounts counts(
        [&](const std::string&) {
          ++looked;
          std::this_thread::sleep_for(1ms);
          return false;
        },
        4);
    counts.Recount(std::vector<std::string>(100000, "x"), 1, MissingRowCounts::Clock::now());
    EXPECT_EQ(counts.WaitMissingAbove(4, 1, kLongWait), 0);
  }
  EXPECT_LT(looked.load(), 1000);
}

// The missing rows themselves come only from a finished count of the revision asked for; while
// the count is under way there are none yet, and a count overtaken by another revision is under
// way no more.
TEST(MissingRowCountsTest, GivesTheMissingRowsOnceEveryRowIsCounted) {
  std::atomic<bool> release{false};
  MissingRowCounts counts(
      [&](const std::string& path) {
        while (path == "hold" && !release) {
          std::this_thread::sleep_for(1ms);
        }
        return path == "missing" || path == "hold";
      },
      2);
  EXPECT_EQ(counts.MissingRowsOf(0), std::nullopt);
  EXPECT_FALSE(counts.CountingUnderWay(0));
  counts.Recount({"missing", "x", "x", "hold", "missing"}, 1, MissingRowCounts::Clock::now());
  EXPECT_EQ(counts.WaitMissingAbove(2, 1, kLongWait), 1);
  EXPECT_EQ(counts.MissingRowsOf(1), std::nullopt);
  EXPECT_TRUE(counts.CountingUnderWay(1));
  EXPECT_FALSE(counts.CountingUnderWay(2));
  release = true;
  EXPECT_EQ(counts.WaitMissingAbove(4, 1, kLongWait), 2);
  // The last row counts only once its chunk is in: wait for the whole count to be done.
  const auto deadline = std::chrono::steady_clock::now() + kLongWait;
  while (counts.CountingUnderWay(1) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_FALSE(counts.CountingUnderWay(1));
  EXPECT_EQ(counts.MissingRowsOf(1), (std::vector<std::int32_t>{0, 3, 4}));
  EXPECT_EQ(counts.MissingRowsOf(2), std::nullopt);

  release = false;
  counts.Recount({"x", "hold"}, 2, MissingRowCounts::Clock::now());
  EXPECT_EQ(counts.MissingRowsOf(1), std::nullopt);
  EXPECT_FALSE(counts.CountingUnderWay(1));
  EXPECT_TRUE(counts.CountingUnderWay(2));
  release = true;
}

}  // namespace
}  // namespace tessor
