// A build of a new package killed with SIGKILL at several moments: the package's name never
// shows a file unless the build completed, and the next build of the same package removes the
// hidden files the killed one left. The moments are events in the package's folder (watched
// with inotify), not times.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/cli/ProgramRun.h"
#include "tests/support/FolderWatch.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {
namespace {

constexpr int kSources = 48;
constexpr std::size_t kSourceSize = 1 << 20;

// Text with enough variety that level-9 deflate takes a while over 48 MiB.
std::string SourceBytes(int seed) {
  std::string bytes;
  bytes.reserve(kSourceSize);
  unsigned state = 2166136261u ^ static_cast<unsigned>(seed);
  while (bytes.size() < kSourceSize) {
    state = state * 1103515245u + 12345u;
    bytes +=
        "asset " + std::to_string(state % 100000) + " frame " + std::to_string(state >> 20) + "\n";
  }
  bytes.resize(kSourceSize);
  return bytes;
}

std::uint64_t SizeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The temporary package beside the target, once one exists.
std::string TemporaryPackage(const std::string& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), &::closedir);
  while (entries != nullptr) {
    const dirent* entry = ::readdir(entries.get());
    if (entry == nullptr) {
      break;
    }
    const std::string name = entry->d_name;
    if (name.rfind(".game.tedf.tmp-", 0) == 0) {
      return folder + "/" + name;
    }
  }
  return {};
}

struct KillPoint {
  const char* name;
  // True once the build has got far enough to be killed; looked at after every event.
  std::function<bool(const std::string& folder)> reached;
};

class KillDuringBuildTest : public ::testing::TestWithParam<KillPoint> {};

TEST_P(KillDuringBuildTest, NoPackageUnlessTheBuildCompleted) {
  TemporaryFolder folder;
  const std::string out = folder / "out";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  std::string project;
  for (int i = 0; i < kSources; ++i) {
    const std::string source = folder / ("s" + std::to_string(i) + ".txt");
    WriteFileBytes(source, SourceBytes(i));
    project += source + "\r\n";
  }
  WriteFileBytes(folder / "game.tpk", project);
  const std::string package = out + "/game.tedf";

  const int pid = StartTessorPak(
      {"build", folder / "game.tpk", "-o", package, "--jobs", "1", "--no-cache", "--quiet"});
  ASSERT_TRUE(WaitInFolderUntil(out, [&] { return GetParam().reached(out) || Exists(package); }))
      << "no event from the build";
  ::kill(pid, SIGKILL);
  const int status = WaitForExit(pid);
  if (status == 128 + SIGKILL) {
    EXPECT_FALSE(Exists(package)) << "a killed build left a file under the package's name";
    // The killed build's process is gone and its locks went with it: a later build of the same
    // package clears what it left.
    WriteFileBytes(folder / "small.tpk", folder / "s0.txt\r\n");
    EXPECT_EQ(RunTessorPak({"build", folder / "small.tpk", "-o", package, "--no-cache", "--quiet"})
                  .status,
              0);
    EXPECT_EQ(TemporaryPackage(out), "") << "a stale temporary file stayed";
    EXPECT_FALSE(Exists(out + "/.game.tedf.lock"));
  } else {
    // The build ended before the kill arrived: then the package is whole.
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Exists(package));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KillDuringBuildTest,
    ::testing::Values(KillPoint{"TemporaryFileMade",
                                [](const std::string& folder) {
                                  return !TemporaryPackage(folder).empty();
                                }},
                      KillPoint{"FirstMegabyteWritten",
                                [](const std::string& folder) {
                                  const std::string temporary = TemporaryPackage(folder);
                                  return !temporary.empty() && SizeOf(temporary) >= (1u << 20);
                                }},
                      KillPoint{"MostRecordsWritten",
                                [](const std::string& folder) {
                                  const std::string temporary = TemporaryPackage(folder);
                                  return !temporary.empty() && SizeOf(temporary) >= (6u << 20);
                                }}),
    [](const ::testing::TestParamInfo<KillPoint>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessor::testing
