// tessor-pak cache prune, run in-process with a clock of its own.
#include "cli/CacheCommand.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/UsageError.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::cli {
namespace {

using tessor::testing::TemporaryFolder;

// Tests the byte count parser and the cache prune command against a clock fixed at kNow, so ages
// are exact and no result depends on the day of the run. The fixture fills a folder with three
// 800-byte caches aged 100, 30 and 1 days, and each prune is judged by its exit status, its two
// texts and the names left in the folder. Accepted runs need the folder built anew for each case,
// while refused runs can share one because they must remove nothing.
constexpr std::int64_t kNow = 2'000'000'000;
constexpr std::int64_t kDay = 24 * 60 * 60;

std::string CacheName(char digit) {
  return std::string(64, digit) + ".records";
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(ByteCount, WholeBytesOrKibMibGib) {
  // The suffixes are powers of 1024 and case counts, so 1K is 1024 while 1k is refused. The last
  // accepted row is the largest whole number of GiB in 64 bits: 17179869183 is 2^34 - 1, and times
  // 2^30 gives 2^64 - 2^30. One GiB more would wrap to 0 if the product went unchecked.
  const struct {
    const char* text;
    std::optional<std::uint64_t> bytes;  // unset: refused
  } cases[] = {
      {"0", 0},
      {"512", 512},
      {"1K", 1024},
      {"3MiB", 3u << 20},
      {"2G", std::uint64_t{2} << 30},
      {"17179869183G", std::uint64_t{17179869183} << 30},
      {"17179869184G", std::nullopt},  // 2^64 bytes
      {"", std::nullopt},
      {"K", std::nullopt},
      {"1T", std::nullopt},
      {"1k", std::nullopt},
      {"-1", std::nullopt},
      {"1 M", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.bytes) {
      EXPECT_EQ(ParseByteCount("--max-size", c.text), *c.bytes);
    } else {
      EXPECT_THROW(ParseByteCount("--max-size", c.text), UsageError);
    }
  }
}

class CachePrune : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mkdir must create the folder itself: it fails if the folder is already there, so a
    // second call needs the old one removed first.
    ASSERT_EQ(::mkdir(Cache().c_str(), 0700), 0);
    Put(CacheName('a'), 800, 100);
    Put(CacheName('b'), 800, 30);
    Put(CacheName('c'), 800, 1);
  }

  std::string Cache() const { return m_folder / "tessor"; }

  void Put(const std::string& name, std::size_t bytes, std::int64_t daysOld) {
    const std::string path = Cache() + "/" + name;
    testing::WriteFileBytes(path, std::string(bytes, 'r'));
    // Access and modification time are both set, with zero nanoseconds, so a file's age is a whole
    // number of days. A fraction would blur the case that stands exactly on the 30-day bound.
    const timespec times[2] = {{kNow - daysOld * kDay, 0}, {kNow - daysOld * kDay, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  int Run(const std::vector<std::string>& args, std::string& out, std::string& err,
          std::optional<std::string> folder) {
    std::ostringstream outStream;
    std::ostringstream errStream;
    const int status = CacheCommand(std::move(folder), Terminals{}, [] {
                         return kNow;
                       }).Execute(args, outStream, errStream);
    out = outStream.str();
    err = errStream.str();
    return status;
  }

  TemporaryFolder m_folder;
};

TEST_F(CachePrune, RemovesWhatIsPastTheBounds) {
  // An age equal to the bound is already past it: --max-age 30 removes the 30-day cache too. The
  // size bound spares the newest: with 1K, c takes 800 of 1024 bytes and adding b would make 1600,
  // so a and b go. With 2K and 50 days, age removes a, and the remaining 1600 bytes fit in 2048.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::set<std::string> left;
    std::string out;
  } cases[] = {
      {"Defaults", {"prune"}, {CacheName('b'), CacheName('c')}, "removed 1 record cache(s), 800 "},
      {"Age", {"prune", "--max-age", "30"}, {CacheName('c')}, "removed 2 record cache(s), 1600 "},
      {"AgeZero", {"prune", "--max-age=0"}, {}, "removed 3 record cache(s), 2400 bytes; kept 0, "},
      {"Size", {"prune", "--max-size", "1K"}, {CacheName('c')}, "removed 2 record cache(s), "},
      {"SizeZero", {"prune", "--max-size", "0"}, {}, "removed 3 record cache(s), "},
      {"SizeAndAge",
       {"prune", "--max-size", "2K", "--max-age", "50"},
       {CacheName('b'), CacheName('c')},
       "removed 1 record cache(s), 800 bytes; kept 2, 1600 bytes, in "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Cache());
    SetUp();  // each case from the same three caches
    std::string out;
    std::string err;
    EXPECT_EQ(Run(c.args, out, err, Cache()), 0) << err;
    EXPECT_EQ(NamesIn(Cache()), c.left);
    // rfind from position 0 matches only at the start, so each row gives just as much of the
    // sentence as it wants to pin down.
    EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - Cache().size() - 1), Cache() + "\n");
    EXPECT_EQ(err, "");
  }
}

TEST_F(CachePrune, WrongArgumentsRemoveNothing) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "missing the cache action"},
      {{"clean"}, "unknown cache action 'clean'; the one there is: prune"},
      {{"prun"}, "unknown cache action 'prun'; did you mean 'prune'?"},
      {{"prune", "--max-size", "1X"}, "--max-size needs a number of bytes"},
      {{"prune", "--max-age", "-1"}, "--max-age needs a whole number of days"},
      {{"prune", "--max-age", "1.5"}, "--max-age needs a whole number of days"},
      {{"prune", "prune"}, "give exactly one cache action"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::string out;
    std::string err;
    EXPECT_EQ(Run(c.args, out, err, Cache()), 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(NamesIn(Cache()).size(), 3u);
  }
  std::string out;
  std::string err;
  // Without a cache folder even a well-formed prune is refused with the usage status 2, rather
  // than reporting that nothing was removed.
  EXPECT_EQ(Run({"prune"}, out, err, std::nullopt), 2);
  EXPECT_NE(err.find("no record cache folder"), std::string::npos) << err;
}

}  // namespace
}  // namespace tessor::cli
