#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/base/Allocation.h"
#include "core/packaging/PackageBuild.h"
#include "tests/core/packaging/BuildFixture.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

const std::string kMiddle = " ошибка с сообщением : ";

using testing::RandomBytes;

// Holds a flock on a file for the life of the object, as another program writing it would.
class HeldLock {
 public:
  HeldLock(const std::string& path, int operation)
      : m_descriptor(::open(path.c_str(), O_RDWR | O_CREAT, 0644)) {
    EXPECT_GE(m_descriptor, 0);
    EXPECT_EQ(::flock(m_descriptor, operation | LOCK_NB), 0);
  }
  ~HeldLock() { ::close(m_descriptor); }

 private:
  int m_descriptor;
};

class PackageBuildFailureTest : public ::testing::Test, protected testing::BuildFixture {
 protected:
  PackageBuildFailureTest() : BuildFixture(1) {}

  const std::string previous = "the package that was here before";

  // After a failure the previous package is still there, untouched, and nothing else is left.
  void ExpectPreviousPackageKept() {
    EXPECT_EQ(ReadFileBytes(PackagePath()), previous);
    std::vector<std::string> leftovers;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      if (entry.path().filename().string().rfind(".out.tedf", 0) == 0) {
        leftovers.push_back(entry.path().string());
      }
    }
    EXPECT_TRUE(leftovers.empty()) << leftovers.front();
  }
};

TEST_F(PackageBuildFailureTest, CreatingThePackageFails) {
  const std::string source = Source("a", "a");
  struct Case {
    const char* name;
    std::string target;
    const char* systemText;
  };
  const Case cases[] = {
      {"MissingFolder", folder / "no-such-folder/out.tedf", "No such file or directory"},
      {"FolderAsTarget", folder.Path(), "Is a directory"},
  };
  for (const Case& failure : cases) {
    SCOPED_TRACE(failure.name);
    list.paths = {source};
    host.packagePath = failure.target;
    Build();
    EXPECT_EQ(report.Lines(),
              std::vector<std::string>{"ERR: EFCreateError" + kMiddle + "Cannot create file \"" +
                                       *host.packagePath + "\". " + failure.systemText});
  }
}

// A package written over one of its sources would destroy the source: the build refuses before
// it writes anything, naming the entry, and every file stays as it was. With more than one
// worker the sources are judged by what the workers found when they sized them.
TEST_F(PackageBuildFailureTest, APackageThatIsOneOfItsSourcesIsRefusedBeforeAnythingIsWritten) {
  const std::string source = Source("a.bin", "source bytes");
  ASSERT_EQ(::link(source.c_str(), (folder / "hard.tedf").c_str()), 0);
  ASSERT_EQ(::symlink("a.bin", (folder / "soft.tedf").c_str()), 0);
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    std::string sourceFolder;
    std::string target;
    int clashingEntry;  // 1-based, as the message counts
  };
  const Case cases[] = {
      {"ThePreviousPackageListed", {source, PackagePath()}, "", PackagePath(), 2},
      {"AHardLinkToASource", {source}, "", folder / "hard.tedf", 1},
      {"ASymlinkToASource", {folder / "missing", source}, "", folder / "soft.tedf", 2},
      {"ANewPackageListed", {source, folder / "new.tedf"}, "", folder / "new.tedf", 2},
      {"ARelativeEntryInTheSourceFolder", {"a.bin"}, folder.Path(), source, 1},
  };
  for (const unsigned workers : {1u, 3u})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(workers));
      WriteFileBytes(PackagePath(), previous);
      report.ClearReport();
      host.calls.clear();
      list.paths = c.entries;
      host.sourceFolder = c.sourceFolder;
      host.packagePath = c.target;
      BuildResources resources;
      resources.workers = workers;
      const BuildOutcome outcome = RunScripted(list, report, host, generator, resources);
      const std::string entry = c.entries[static_cast<std::size_t>(c.clashingEntry - 1)];
      EXPECT_EQ(report.Lines(), std::vector<std::string>{
                                    "ERR: EFCreateError" + kMiddle + "Cannot create file \"" +
                                    c.target + "\". Entry " + std::to_string(c.clashingEntry) +
                                    " of the list, \"" + entry + "\", is the package being built"});
      EXPECT_EQ(outcome.kind, BuildOutcome::Kind::kFailed);
      EXPECT_FALSE(outcome.packageWritten);
      // Refused before the header: the options were never asked for.
      EXPECT_EQ(host.calls, std::vector<std::string>{"ChoosePackagePath"});
      EXPECT_EQ(ReadFileBytes(source), "source bytes");
      EXPECT_FALSE(testing::PathExists(folder / "new.tedf"));
      ExpectPreviousPackageKept();
    }
}

// A list too long to look at within one step is checked over the next steps (while the workers
// look at its sources, or by the build's own looks without them): a source that is the package is
// still refused before anything is written, also when the list was edited meanwhile (the workers'
// looks then no longer count), and a stop meanwhile writes nothing.
TEST_F(PackageBuildFailureTest, ALongListIsCheckedOverSeveralStepsBeforeAnythingIsWritten) {
  constexpr std::size_t kMissing = 70'000;
  struct Case {
    const char* name;
    std::size_t packageAt;        // where the package is listed from the start, or kMissing + 1
    std::size_t editedToPackage;  // where an edit after the first step names it, or kMissing + 1
    bool stop;
  };
  const Case cases[] = {
      {"ListedFromTheStart", kMissing, kMissing + 1, false},
      {"ListedByAnEditMeanwhile", kMissing + 1, 5, false},
      {"StoppedMeanwhile", kMissing + 1, kMissing + 1, true},
  };
  for (const unsigned workers : {1u, 3u})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(workers));
      WriteFileBytes(PackagePath(), previous);
      report.ClearReport();
      list.paths.assign(kMissing, "");
      for (std::size_t i = 0; i < kMissing; ++i) {
        list.paths[i] = folder / ("missing/" + std::to_string(i));
      }
      list.paths.push_back(c.packageAt == kMissing ? PackagePath() : Source("a", "a"));
      host.packagePath = PackagePath();
      host.betweenStepCalls = 0;
      host.onBetweenSteps = [this, &c](int call) {
        if (call == 1 && c.editedToPackage <= kMissing) {
          list.paths[c.editedToPackage] = PackagePath();
        }
      };
      host.interruptChecks = 0;
      host.interruptAt = [&c](int) { return c.stop; };
      BuildResources resources;
      resources.workers = workers;
      const BuildOutcome outcome = RunScripted(list, report, host, generator, resources);
      host.onBetweenSteps = nullptr;
      host.interruptAt = nullptr;
      EXPECT_FALSE(outcome.packageWritten);
      ExpectPreviousPackageKept();
      if (c.stop) {
        EXPECT_EQ(outcome.kind, BuildOutcome::Kind::kInterrupted);
        continue;
      }
      const std::size_t clash = std::min(c.packageAt, c.editedToPackage);
      EXPECT_EQ(report.Lines(),
                std::vector<std::string>{"ERR: EFCreateError" + kMiddle + "Cannot create file \"" +
                                         PackagePath() + "\". Entry " + std::to_string(clash + 1) +
                                         " of the list, \"" + PackagePath() +
                                         "\", is the package being built"});
    }
}

// The window lets commands run between items, so the list may name the package only later: the
// item's step says what it is instead of failing on the package's lock.
TEST_F(PackageBuildFailureTest, AnEntryThatBecomesThePackageDuringTheBuildIsNamedSo) {
  for (const unsigned workers : {1u, 3u}) {
    SCOPED_TRACE(workers);
    WriteFileBytes(PackagePath(), previous);
    report.ClearReport();
    list.paths = {Source("a", "a"), Source("b", "b"), Source("c", "c")};
    host.packagePath = PackagePath();
    host.betweenStepCalls = 0;
    host.onBetweenSteps = [this](int call) {
      if (call == 1) {
        list.paths[2] = PackagePath();
      }
    };
    BuildResources resources;
    resources.workers = workers;
    const BuildOutcome outcome = RunScripted(list, report, host, generator, resources);
    EXPECT_EQ(report.Lines(),
              std::vector<std::string>{"ERR: EFOpenError" + kMiddle + "Cannot open file \"" +
                                       PackagePath() + "\". It is the package being built"});
    EXPECT_EQ(outcome.failedFile, PackagePath());
    ExpectPreviousPackageKept();
  }
}

TEST_F(PackageBuildFailureTest, AFileGoneByItsStepFailsABuildThatMayNotLeaveItOut) {
  // Gone between a front end's look at every file and the item's step: also with workers, whose
  // record made ahead from the file must not stand in for it.
  for (const unsigned workers : {1u, 3u}) {
    SCOPED_TRACE(workers);
    WriteFileBytes(PackagePath(), previous);
    report.ClearReport();
    list.paths = {Source("a", "a"), Source("b", "b"), Source("c", "c")};
    host.packagePath = PackagePath();
    host.betweenStepCalls = 0;
    host.onBetweenSteps = [this](int call) {
      if (call == 1) {
        ASSERT_EQ(::unlink(list.paths[2].c_str()), 0);
      }
    };
    BuildResources resources;
    resources.workers = workers;
    resources.missingItemsFail = true;
    const BuildOutcome outcome = RunScripted(list, report, host, generator, resources);
    EXPECT_EQ(outcome.kind, BuildOutcome::Kind::kFailed);
    EXPECT_EQ(outcome.missingItems, 1);
    EXPECT_EQ(report.Lines(),
              std::vector<std::string>{"ERR: EFOpenError" + kMiddle + "Cannot open file \"" +
                                       list.paths[2] + "\". Entry 3 of the list, \"" +
                                       list.paths[2] + "\", is missing"});
    ExpectPreviousPackageKept();
  }
}

TEST_F(PackageBuildFailureTest, ATargetHeldByAnotherWriterIsNotCreated) {
  WriteFileBytes(PackagePath(), previous);
  HeldLock other(PackagePath(), LOCK_EX);
  list.paths = {Source("a", "a")};
  host.packagePath = PackagePath();
  Build();
  ASSERT_EQ(report.LineCount(), 1u);
  EXPECT_EQ(
      report.LineAt(0).rfind(
          "ERR: EFCreateError" + kMiddle + "Cannot create file \"" + PackagePath() + "\". ", 0),
      0u);
  ExpectPreviousPackageKept();
}

TEST_F(PackageBuildFailureTest, ASourceHeldByAWriterIsNotOpened) {
  WriteFileBytes(PackagePath(), previous);
  const std::string held = Source("held.bin", "held");
  HeldLock writer(held, LOCK_EX);
  list.paths = {folder / "missing-1", folder / "missing-2", held};
  host.packagePath = PackagePath();
  Build();
  ASSERT_EQ(report.LineCount(), 3u);
  EXPECT_EQ(report.LineAt(0), folder / "missing-1");
  EXPECT_EQ(report.LineAt(1), folder / "missing-2");
  EXPECT_EQ(report.LineAt(2), "ERR: EFOpenError" + kMiddle + "Cannot open file \"" + held +
                                  "\". Resource temporarily unavailable");
  ExpectPreviousPackageKept();
}

TEST_F(PackageBuildFailureTest, ASourceOf2GiBDoesNotFitTheSizeFields) {
  WriteFileBytes(PackagePath(), previous);
  const std::string huge = folder / "huge.bin";
  {
    const int descriptor = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::ftruncate(descriptor, off_t{1} << 31), 0);  // sparse: no disk used
    ::close(descriptor);
  }
  list.paths = {Source("a", "a"), huge};
  host.packagePath = PackagePath();
  Build();
  EXPECT_EQ(report.Lines(),
            std::vector<std::string>{"ERR: EStreamError" + kMiddle +
                                     "Out of memory while expanding memory stream"});
  ExpectPreviousPackageKept();
}

// A file whose stated length is more than it gives when read: /sys attributes state a page.
TEST_F(PackageBuildFailureTest, ASourceThatGivesFewerBytesThanItsLength) {
  const std::string shrinking = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat info {};
  if (::stat(shrinking.c_str(), &info) != 0 || info.st_size <= 0) {
    GTEST_SKIP() << "no /sys attribute with a stated length here";
  }
  WriteFileBytes(PackagePath(), previous);
  list.paths = {shrinking};
  host.packagePath = PackagePath();
  Build();
  EXPECT_EQ(report.Lines(),
            std::vector<std::string>{"ERR: EReadError" + kMiddle + "Stream read error"});
  ExpectPreviousPackageKept();
}

// Anything but a regular file fails its step: before, devices, FIFOs and pipes were stored as
// empty records behind a successful build, and their data was lost.
TEST_F(PackageBuildFailureTest, ASourceThatIsNotARegularFileFailsItsStep) {
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& source : {std::string("/dev/zero"), std::string("/dev/null"), fifo}) {
    SCOPED_TRACE(source);
    WriteFileBytes(PackagePath(), previous);
    list.paths = {source};
    host.packagePath = PackagePath();
    Build();
    EXPECT_EQ(report.Lines(),
              std::vector<std::string>{"ERR: EFOpenError" + kMiddle + "Cannot open file \"" +
                                       source + "\". Not a regular file"});
    ExpectPreviousPackageKept();
  }
}

// Kernel files claim a size of 0 and still have contents: they are packed as read.
TEST_F(PackageBuildFailureTest, AKernelFileThatClaimsNoSizeIsPackedWhole) {
  const std::string version = "/proc/version";
  const std::string expected = ReadFileBytes(version);
  ASSERT_FALSE(expected.empty());
  list.paths = {version};
  host.packagePath = PackagePath();
  Build();
  EXPECT_EQ(report.Lines(), std::vector<std::string>{"#> errors: 0 | warnings: 0"});
  const testing::TestPackage package = testing::ReadTestPackage(ReadFileBytes(PackagePath()));
  ASSERT_EQ(package.records.size(), 1u);
  EXPECT_EQ(package.records[0].content, expected);
}

TEST_F(PackageBuildFailureTest, AFullDeviceGivesAWriteError) {
  list.paths = {Source("a", RandomBytes(100000, 1))};
  host.packagePath = "/dev/full";
  Build();
  EXPECT_EQ(report.Lines(),
            std::vector<std::string>{"ERR: EWriteError" + kMiddle + "Stream write error"});
}

// The file size limit makes the kernel store fewer bytes than asked, as a full disk does. The
// build runs in a child so that the limit does not reach the test runner.
TEST_F(PackageBuildFailureTest, AShortWriteKeepsThePreviousPackage) {
  WriteFileBytes(PackagePath(), previous);
  list.paths = {Source("a", RandomBytes(20000, 2))};
  host.packagePath = PackagePath();
  const std::string reportPath = folder / "report.txt";

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Build();
    std::string lines;
    for (const std::string& line : report.Lines()) {
      lines += line + "\n";
    }
    // The report is smaller than the limit.
    WriteFileBytes(reportPath, lines);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(ReadFileBytes(reportPath), "ERR: EWriteError" + kMiddle + "Stream write error\n");
  ExpectPreviousPackageKept();
}

TEST_F(PackageBuildFailureTest, AFailedAutosaveComesAfterTheSummary) {
  list.paths = {folder / "gone", Source("a", "a")};
  host.packagePath = PackagePath();
  host.useAutosave = true;
  host.onAutosave = [](const std::string&) {
    throw CannotCreateFile("/nowhere/data/out.tpk", ENOENT);
  };
  Build();
  EXPECT_EQ(report.Lines(),
            (std::vector<std::string>{folder / "gone", "#> errors: 1 | warnings: 0",
                                      "ERR: EFCreateError" + kMiddle +
                                          "Cannot create file \"/nowhere/data/out.tpk\". No "
                                          "such file or directory"}));
  // The package was complete before the autosave ran.
  EXPECT_EQ(testing::ReadTestPackage(ReadFileBytes(PackagePath())).records.size(), 1u);
}

// Fails each memory request of a build in turn until the build gets through.
TEST_F(PackageBuildFailureTest, EveryOutOfMemoryPathEndsInOneLineAndLeaksNothing) {
  WriteFileBytes(PackagePath(), previous);
  list.paths = {Source("a", RandomBytes(3000, 3)), Source("b", std::string(4000, 'b'))};
  host.packagePath = PackagePath();
  bool completed = false;
  for (std::uint64_t k = 1; !completed && k < 200; ++k) {
    SCOPED_TRACE(k);
    const std::int64_t live = LiveAllocationCount();
    FailAllocationRequest(k);
    Build();
    FailAllocationRequest(0);
    EXPECT_EQ(LiveAllocationCount(), live);
    ASSERT_EQ(report.LineCount(), 1u);
    const std::string& line = report.LineAt(0);
    if (line == "#> errors: 0 | warnings: 0") {
      completed = true;
      break;
    }
    EXPECT_TRUE(line == "ERR: EOutOfMemory" + kMiddle + "Out of memory" ||
                line ==
                    "ERR: EStreamError" + kMiddle + "Out of memory while expanding memory stream")
        << line;
    ExpectPreviousPackageKept();
  }
  EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace tessor
