#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/packaging/PackageBuild.h"
#include "tests/core/packaging/BuildFixture.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;
using Kind = BuildOutcome::Kind;

class BuildOutcomeTest : public ::testing::Test, protected testing::BuildFixture {
 protected:
  BuildOutcomeTest() : BuildFixture(7) {}

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(BuildOutcomeTest, EachWayABuildEndsIsItsOutcome) {
  const std::string present = Source("present", "data");
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    bool choosePath;
    bool autosave;
    Kind kind;
    std::int32_t missing;
  };
  const Case cases[] = {
      {"EmptyList", {}, true, false, Kind::kNotStarted, 0},
      {"CancelledDialog", {present}, false, false, Kind::kCancelled, 0},
      {"Complete", {present, present}, true, false, Kind::kCompleted, 0},
      {"CompleteWithMissing",
       {folder / "gone", present, folder / "gone"},
       true,
       false,
       Kind::kCompleted,
       2},
      {"FailedAutosave", {present, folder / "gone"}, true, true, Kind::kFailed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.paths = c.paths;
    host.packagePath = c.choosePath ? std::optional<std::string>(PackagePath()) : std::nullopt;
    host.useAutosave = c.autosave;
    host.onAutosave = [](const std::string&) { throw EFCreateError("no data folder"); };
    const BuildOutcome outcome = Build();
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.missingItems, c.missing);
    if (c.kind == Kind::kFailed) {
      ASSERT_GE(report.LineCount(), 1u);
      EXPECT_EQ(outcome.failureLine, report.Lines().back());
      EXPECT_EQ(outcome.failureLine, FailureLine("EFCreateError", "no data folder"));
    } else {
      EXPECT_EQ(outcome.failureLine, "");
    }
  }
}

// A front end tells a failure in its own words: the outcome carries the message, the file it
// concerns when the message does not say, what the system said of it, and whether the package
// was put in place first. The report line keeps its fixed text and holds file and cause beside.
TEST_F(BuildOutcomeTest, AFailureSaysWhatItConcernsAndWhetherThePackageIsInPlace) {
  const std::string present = Source("present", "data");
  const std::string sysAttribute = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::string target;
    bool autosave;
    std::string message;
    std::string failedFile;
    bool packageWritten;
    std::string cause = "";
  };
  const Case cases[] = {
      {"ReadingASource",
       {present, sysAttribute},
       PackagePath(),
       false,
       "Stream read error",
       sysAttribute,
       false},
      {"ReadingASourceFails",
       {present, "/proc/self/mem"},
       PackagePath(),
       false,
       "Stream read error",
       "/proc/self/mem",
       false,
       "Input/output error"},
      {"OpeningASource",
       {present, "/dev/zero"},
       PackagePath(),
       false,
       "Cannot open file \"/dev/zero\". Not a regular file",
       "/dev/zero",
       false},
      {"WritingThePackage",
       {Source("noise", testing::RandomBytes(200000, 4))},
       "/dev/full",
       false,
       "Stream write error",
       "/dev/full",
       false,
       "No space left on device"},
      {"CreatingThePackage",
       {present},
       folder / "no/such/out.tedf",
       false,
       "Cannot create file \"" + folder / "no/such/out.tedf" + "\". No such file or directory",
       "",
       false},
      {"Autosave", {present}, PackagePath(), true, "no data folder", "", true},
  };
  struct stat info {};
  const bool haveSysAttribute = ::stat(sysAttribute.c_str(), &info) == 0 && info.st_size > 0;
  for (const Case& c : cases) {
    if (c.failedFile == sysAttribute && !haveSysAttribute) {
      continue;  // no /sys attribute with a stated length here
    }
    SCOPED_TRACE(c.name);
    list.paths = c.paths;
    host.packagePath = c.target;
    host.useAutosave = c.autosave;
    host.onAutosave = [](const std::string&) { throw EFCreateError("no data folder"); };
    const BuildOutcome outcome = Build();
    EXPECT_EQ(outcome.kind, Kind::kFailed);
    EXPECT_EQ(outcome.failureMessage, c.message);
    EXPECT_EQ(outcome.failedFile, c.failedFile);
    EXPECT_EQ(outcome.failureCause, c.cause);
    EXPECT_EQ(outcome.packageWritten, c.packageWritten);
    ASSERT_GE(report.LineCount(), 1u);
    const std::size_t last = report.LineCount() - 1;
    EXPECT_EQ(report.LineAt(last), outcome.failureLine);
    EXPECT_EQ(report.CauseOf(last), c.cause);
  }
  list.paths = {present};
  host.packagePath = PackagePath();
  host.useAutosave = false;
  const BuildOutcome complete = Build();
  EXPECT_TRUE(complete.packageWritten);
  EXPECT_EQ(complete.failedFile, "");
}

// A first report line that reads like the empty-list message does not make a written package
// a failure: the outcome, not the report's text, tells how the build ended.
TEST_F(BuildOutcomeTest, ReportTextCannotImitateAnOutcome) {
  list.paths = {BuildReport::kEmptyListLine, Source("present", "data")};
  host.packagePath = PackagePath();
  const BuildOutcome outcome = Build();
  EXPECT_EQ(outcome.kind, Kind::kCompleted);
  EXPECT_EQ(outcome.missingItems, 1);
  EXPECT_EQ(report.LineAt(0), BuildReport::kEmptyListLine);
}

TEST_F(BuildOutcomeTest, AnInterruptionAtAnyStepKeepsThePreviousPackageAndAddsNoLine) {
  const std::string previous = "the previous package";
  list.paths = {Source("a", "aaaa"), folder / "missing", Source("b", "bbbb")};
  // Asked before each of the three items and once more before the package replaces the old one.
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    WriteFileBytes(PackagePath(), previous);
    report.ClearReport();
    host.packagePath = PackagePath();
    host.interruptChecks = 0;
    host.interruptAt = [step](int check) { return check == step; };
    const BuildOutcome outcome = Build();
    EXPECT_EQ(outcome.kind, Kind::kInterrupted);
    EXPECT_EQ(ReadFileBytes(PackagePath()), previous);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"a", "b", "out.tedf"}));
    // Only the missing item before the interruption speaks; no summary, no failure line.
    const std::vector<std::string> expected =
        step > 2 ? std::vector<std::string>{folder / "missing"} : std::vector<std::string>{};
    EXPECT_EQ(report.Lines(), expected);
  }
}

// A stop the user asked for ends the report with the summary of the items done so far and the
// stopped line, wherever it comes; the previous package stays whole and nothing is autosaved.
TEST_F(BuildOutcomeTest, AStopToldInTheReportEndsItWithTheSummaryAndTheStoppedLine) {
  const std::string previous = "the previous package";
  list.paths = {Source("a", "aaaa"), folder / "missing", Source("b", "bbbb")};
  const std::string missing = folder / "missing";
  const struct {
    int pause;  // the pause between two steps at which the stop comes
    std::vector<std::string> expected;
  } cases[] = {
      {1, {"#> errors: 0 | warnings: 0", BuildReport::kStoppedLine}},
      {3, {missing, "#> errors: 1 | warnings: 0", BuildReport::kStoppedLine}},
      {5, {missing, "#> errors: 1 | warnings: 0", BuildReport::kStoppedLine}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.pause);
    WriteFileBytes(PackagePath(), previous);
    host.packagePath = PackagePath();
    host.useAutosave = true;
    host.betweenStepCalls = 0;
    int autosaves = 0;
    host.onAutosave = [&autosaves](const std::string&) { ++autosaves; };
    PackageBuild build(list, report, host, generator);
    host.onBetweenSteps = [&](int pause) {
      if (pause == row.pause) {
        build.Stop(PackageBuild::StopNotice::kInReport);
      }
    };
    const BuildOutcome outcome = host.RunSteps(build);
    EXPECT_EQ(outcome.kind, Kind::kInterrupted);
    EXPECT_EQ(report.Lines(), row.expected);
    EXPECT_EQ(ReadFileBytes(PackagePath()), previous);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"a", "b", "out.tedf"}));
    EXPECT_EQ(autosaves, 0);
  }
}

// The host learns the bytes of each item and of the whole build as the build finds them: the
// total once the last item has been looked at, or at once when workers size every source.
TEST_F(BuildOutcomeTest, TheBytesSoFarAreToldAsTheBuildGoes) {
  list.paths = {Source("a", "aaaa"), folder / "missing", Source("b", "bbbbbb")};
  host.packagePath = PackagePath();
  const auto told = [](std::int32_t item, std::uint64_t itemDone, std::uint64_t itemTotal,
                       std::uint64_t buildDone, std::optional<std::uint64_t> buildTotal,
                       bool ended = false) {
    return BuildBytes{0, item, 3, itemDone, itemTotal, buildDone, buildTotal, ended};
  };
  Build();
  EXPECT_EQ(host.bytesKnown, (std::vector<BuildBytes>{
                                 told(0, 0, 4, 0, std::nullopt),
                                 told(0, 4, 4, 4, std::nullopt),
                                 told(1, 0, 0, 4, std::nullopt),
                                 told(2, 0, 6, 4, 10),
                                 told(2, 6, 6, 10, 10),
                                 told(3, 0, 0, 10, 10, true),
                             }));

  host.bytesKnown.clear();
  BuildResources resources;
  resources.workers = 3;
  Build(resources);
  ASSERT_FALSE(host.bytesKnown.empty());
  EXPECT_EQ(host.bytesKnown.back(), told(3, 0, 0, 10, 10, true));
  std::uint64_t doneBefore = 0;
  for (const BuildBytes& bytes : host.bytesKnown) {
    EXPECT_GE(bytes.buildDone, doneBefore);
    doneBefore = bytes.buildDone;
    if (bytes.buildTotal) {
      EXPECT_EQ(*bytes.buildTotal, 10u);
    }
  }
}

TEST_F(BuildOutcomeTest, AnInterruptedBuildOfANewPackageLeavesNothing) {
  list.paths = {Source("a", "aaaa")};
  host.packagePath = PackagePath();
  host.interruptAt = [](int check) { return check == 2; };
  EXPECT_EQ(Build().kind, Kind::kInterrupted);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"a"});
}

// A command run while the build handles messages (a failed " load project", say) owns its
// error: the host is told, and the build goes on to its summary as if nothing happened.
TEST_F(BuildOutcomeTest, AnErrorOfACommandRunDuringTheBuildIsNotTheBuildsFailure) {
  list.paths = {Source("a", "aaaa"), Source("b", "bbbb")};
  host.packagePath = PackagePath();
  host.onBetweenSteps = [](int call) {
    if (call == 2) {
      throw EFOpenError("Cannot open file \"/nowhere/p.tpk\". No such file or directory");
    }
  };
  const BuildOutcome outcome = Build();
  EXPECT_EQ(outcome.kind, Kind::kCompleted);
  EXPECT_EQ(report.Lines(), std::vector<std::string>{"#> errors: 0 | warnings: 0"});
  EXPECT_EQ(
      host.commandErrors,
      std::vector<std::string>{"Cannot open file \"/nowhere/p.tpk\". No such file or directory"});
  const testing::TestPackage package = testing::ReadTestPackage(ReadFileBytes(PackagePath()));
  EXPECT_EQ(package.records.size(), 2u);
}

}  // namespace
}  // namespace tessor
