// The report lines a build keeps aside until it is printed come back whole and in order, on
// disk or in memory, and a write that fails part-way loses none of them.
#include "cli/ReportSpool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/TemporaryFolder.h"

namespace tessor::cli {
namespace {

using tessor::testing::TemporaryFolder;

std::vector<std::string> LinesWithEveryShape() {
  std::vector<std::string> lines = {"", "plain", "a line\nwith a break",
                                    std::string("nul\0byte", 8),
                                    std::string(3 << 20, 'x')};  // longer than a chunk
  for (int i = 0; i < 200'000; ++i) {
    lines.push_back("assets/missing/texture_" + std::to_string(i) + ".dds");
  }
  lines.push_back("last");
  return lines;
}

std::vector<std::string> ReadBack(const ReportSpool& spool) {
  std::vector<std::string> back;
  spool.ForEach([&back](std::string_view line) { back.emplace_back(line); });
  return back;
}

TEST(ReportSpoolTest, GivesBackEveryLineInOrderWhereverItKeptThem) {
  TemporaryFolder folder;
  const struct {
    const char* name;
    std::optional<std::string> folder;
  } places[] = {{"AFile", folder.Path()},
                {"MemoryByChoice", std::nullopt},
                {"MemoryForWantOfAFolder", folder / "no-such-folder"}};
  const std::vector<std::string> lines = LinesWithEveryShape();
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    ReportSpool spool(place.folder);
    for (const std::string& line : lines) {
      spool.Add(line);
    }
    EXPECT_EQ(spool.Count(), lines.size());
    EXPECT_EQ(ReadBack(spool), lines);
    EXPECT_EQ(ReadBack(spool), lines) << "read twice";
  }
}

// A file size limit stands for a full disk: the write past it fails (EFBIG, with SIGXFSZ
// ignored), and the lines from there on wait in memory.
TEST(ReportSpoolTest, AFailedWriteKeepsTheRestInMemory) {
  TemporaryFolder folder;
  struct rlimit previous {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previousAction {};
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction), 0);
  struct rlimit small = previous;
  small.rlim_cur = 3 << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  const std::vector<std::string> lines = LinesWithEveryShape();
  std::vector<std::string> back;
  {
    ReportSpool spool(folder.Path());
    for (const std::string& line : lines) {
      spool.Add(line);
    }
    back = ReadBack(spool);
  }
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::sigaction(SIGXFSZ, &previousAction, nullptr);
  EXPECT_EQ(back, lines);
}

}  // namespace
}  // namespace tessor::cli
