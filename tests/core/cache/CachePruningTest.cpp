// Bounding the record cache folder: by age, then by size, least recently used first, touching
// nothing but cache files.
#include "core/cache/CachePruning.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/cache/CacheFolder.h"
#include "core/cache/RecordCache.h"
#include "tests/support/EndedProcess.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

// A fixed present, handed to the pruning as its clock, so ages are exact to the second and a file
// can sit right on the age bound.
constexpr std::int64_t kNow = 2'000'000'000;
constexpr std::int64_t kDay = 24 * 60 * 60;

// A cache file's name: 64 hex digits made of one repeated digit.
std::string CacheName(char digit) {
  return std::string(64, digit) + ".records";
}

// A file of that size (sparse, so a size near the default bound costs no disk) and age.
void PutFile(const std::string& path, std::uint64_t bytes, std::int64_t daysOld) {
  // The file is created empty and then stretched by truncate. The times are set last, because
  // changing the size would itself renew the modification time.
  testing::WriteFileBytes(path, "");
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes)), 0);
  const timespec times[2] = {{kNow - daysOld * kDay, 0}, {kNow - daysOld * kDay, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Lists the bare names, hidden ones included, so a leftover temporary write would show up in the
// comparison.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct File {
  std::string name;
  std::uint64_t bytes;
  std::int64_t daysOld;
};

TEST(CachePruning, ByAgeThenBySizeLeastRecentlyUsedFirst) {
  // The name of an unfinished cache write, carrying the id of a process that has already ended, so
  // nobody can still be writing it.
  const std::string staleWrite =
      "." + CacheName('e') + ".tmp-" + std::to_string(testing::EndedProcess()) + "-0";
  // Bounds are the largest total in bytes, then the age in seconds; the result reads removed
  // files, removed bytes, kept files, kept bytes. An age of exactly 90 days is already too old,
  // while 89 stays. In "TooLargeOldestGoFirst" 1200 bytes exceed 900, so 'b' at three days goes
  // and 800 remain. When 'b' is the file to keep, it is passed over and 'c', the next oldest, goes
  // instead. In the last row the dead write is deleted but not counted, and names with upper-case
  // digits, 63 digits or another ending are left alone.
  const struct {
    const char* name;
    std::vector<File> files;
    CacheBounds bounds;
    std::string keep;
    std::set<std::string> left;
    CachePruneResult result;
  } cases[] = {
      {"WithinBounds",
       {{CacheName('a'), 100, 1}, {CacheName('b'), 100, 89}},
       {1000, 90 * kDay},
       "",
       {CacheName('a'), CacheName('b')},
       {0, 0, 2, 200}},
      {"TooOld",
       {{CacheName('a'), 100, 1}, {CacheName('b'), 100, 90}, {CacheName('c'), 100, 400}},
       {1000, 90 * kDay},
       "",
       {CacheName('a')},
       {2, 200, 1, 100}},
      {"TooLargeOldestGoFirst",
       {{CacheName('a'), 400, 1}, {CacheName('b'), 400, 3}, {CacheName('c'), 400, 2}},
       {900, 90 * kDay},
       "",
       {CacheName('a'), CacheName('c')},
       {1, 400, 2, 800}},
      {"TheKeptFileStaysThoughOldest",
       {{CacheName('a'), 400, 1}, {CacheName('b'), 400, 3}, {CacheName('c'), 400, 2}},
       {900, 90 * kDay},
       CacheName('b'),
       {CacheName('a'), CacheName('b')},
       {1, 400, 2, 800}},
      {"NoRoomAtAll",
       {{CacheName('a'), 400, 1}, {CacheName('b'), 1, 3}},
       {0, 90 * kDay},
       "",
       {},
       {2, 401, 0, 0}},
      {"OnlyCacheFilesAndDeadCacheWrites",
       {{"notes.txt", 5000, 900},
        {std::string(64, 'A') + ".records", 5000, 900},
        {std::string(63, 'a') + ".records", 5000, 900},
        {CacheName('a') + ".old", 5000, 900},
        {staleWrite, 5000, 900},
        {CacheName('d'), 100, 900}},
       {1000, 90 * kDay},
       "",
       {"notes.txt", std::string(64, 'A') + ".records", std::string(63, 'a') + ".records",
        CacheName('a') + ".old"},
       {1, 100, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so files left by one row cannot count towards the next.
    testing::TemporaryFolder folder;
    for (const File& file : c.files) {
      PutFile(folder / file.name, file.bytes, file.daysOld);
    }
    const CachePruneResult result = PruneCacheFolder(folder.Path(), c.bounds, kNow, c.keep);
    EXPECT_EQ(NamesIn(folder.Path()), c.left);
    EXPECT_EQ(result.removedFiles, c.result.removedFiles);
    EXPECT_EQ(result.removedBytes, c.result.removedBytes);
    EXPECT_EQ(result.keptFiles, c.result.keptFiles);
    EXPECT_EQ(result.keptBytes, c.result.keptBytes);
  }
}

// A folder that does not exist is an ordinary state, not a failure: the counts come back as zero.
TEST(CachePruning, AMissingFolderHoldsNothing) {
  testing::TemporaryFolder folder;
  const CachePruneResult result = PruneCacheFolder(folder / "none", kDefaultCacheBounds, kNow, "");
  EXPECT_EQ(result.removedFiles + result.keptFiles, 0u);
}

// Every completed build stores its cache: that is when the folder is brought within the
// default bounds, the file just stored kept.
TEST(CachePruning, StoringACacheBoundsTheFolder) {
  testing::TemporaryFolder folder;
  const CacheFolder cache(folder / "tessor");
  const RecordCache stored("/data/game.tedf", SourceIdentity{1, 2, 500, kNow, 0}, {});
  // The file name is derived from the package's path, so it is asked for here rather than written
  // out.
  const std::string storedName = std::filesystem::path(cache.FileFor("/data/game.tedf")).filename();
  // Made by hand because the older files must be in place before Store runs.
  ASSERT_EQ(::mkdir(cache.Path().c_str(), 0700), 0);
  PutFile(cache.Path() + "/" + CacheName('a'), 100, 91);  // past the default age
  PutFile(cache.Path() + "/" + CacheName('b'), 100, 89);
  // With the stored file, 'b' passes the size bound by 50 bytes; without it, all fits.
  PutFile(cache.Path() + "/" + CacheName('c'),
          kDefaultCacheBounds.maxBytes - stored.Text().size() - 50, 10);
  // 'a' at 91 days goes by age. The rest then adds up to the bound plus 50 bytes: 100 for 'b', the
  // bound less the stored size less 50 for 'c', and the stored file itself. 'b' at 89 days is
  // older than 'c' at 10, so it goes, and the total ends 50 bytes under the bound.
  cache.Store(stored, kNow);
  EXPECT_EQ(NamesIn(cache.Path()), (std::set<std::string>{CacheName('c'), storedName}));
  // The stored file must survive the pruning with its content whole, not just its name.
  EXPECT_EQ(cache.Load("/data/game.tedf"), stored);
}

}  // namespace
}  // namespace tessor
