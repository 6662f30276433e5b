#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/packaging/PackageBuild.h"
#include "tests/core/packaging/ScriptedBuildHost.h"
#include "tests/core/packaging/VectorPathList.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"
#include "tests/support/UnprivilegedRun.h"

namespace tessor {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

const std::string kMiddle = " ошибка с сообщением : ";

// Builds as a user would, in a child without root's rights, in a folder "shared" that the user
// may read but not write (as a read-only data folder or a shared folder is).
class PermissionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    std::filesystem::create_directory(Shared());
    WriteFileBytes(folder / "source", "some source bytes");
    ASSERT_EQ(::chmod(Shared().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((folder / "source").c_str(), 0644), 0);
  }

  std::string Shared() const { return folder / "shared"; }

  // The report lines of a build of paths into package, run without privileges.
  std::string BuildUnprivileged(const std::vector<std::string>& paths, const std::string& package,
                                const std::vector<std::string>& expectedLines) {
    return testing::RunUnprivileged([&]() -> std::string {
      testing::VectorPathList list(paths);
      BuildReport report;
      testing::ScriptedBuildHost host;
      host.packagePath = package;
      RandomGenerator generator(RandomGenerator::FixedSeed(3));
      RunScripted(list, report, host, generator);
      if (report.Lines() != expectedLines) {
        std::string got;
        for (const std::string& line : report.Lines()) {
          got += "[" + line + "] ";
        }
        return "report: " + got;
      }
      return "";
    });
  }

  testing::TemporaryFolder folder;
};

TEST_F(PermissionTest, AWritablePackageInAFolderWithoutRightsIsWrittenInPlace) {
  const std::string package = Shared() + "/p.tedf";
  WriteFileBytes(package, "the previous package");
  ASSERT_EQ(::chmod(package.c_str(), 0666), 0);
  EXPECT_EQ(BuildUnprivileged({folder / "source"}, package, {"#> errors: 0 | warnings: 0"}), "");
  const testing::TestPackage built = testing::ReadTestPackage(ReadFileBytes(package));
  ASSERT_EQ(built.records.size(), 1u);
  EXPECT_EQ(built.records[0].content, "some source bytes");
  EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(Shared()), {}),
            std::vector<std::filesystem::path>{package});
}

// Given a spare folder, a package that must be written in place is built there first and copied
// over only at the end: a build that stops or fails before then leaves the previous package
// whole, and the spare folder keeps nothing either way.
TEST_F(PermissionTest, AnInPlacePackageIsReplacedOnlyWhenComplete) {
  const std::string package = Shared() + "/p.tedf";
  const std::string spare = folder / "spare";
  std::filesystem::create_directory(spare);
  ASSERT_EQ(::chmod(spare.c_str(), 0777), 0);
  struct Case {
    const char* name;
    std::vector<std::string> sources;
    int interruptAtCall;  // 0: never
    bool replaced;
  };
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);  // not a regular file: fails its step
  const Case cases[] = {
      {"Completed", {folder / "source"}, 0, true},
      {"InterruptedBeforeTheCommit", {folder / "source", folder / "source"}, 3, false},
      {"FailedAtAnItem", {folder / "source", folder / "fifo"}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(package, "the previous package");
    ASSERT_EQ(::chmod(package.c_str(), 0666), 0);
    const std::string problem = testing::RunUnprivileged([&]() -> std::string {
      testing::VectorPathList list(c.sources);
      BuildReport report;
      testing::ScriptedBuildHost host;
      host.packagePath = package;
      if (c.interruptAtCall != 0) {
        host.interruptAt = [&](int call) { return call == c.interruptAtCall; };
      }
      RandomGenerator generator(RandomGenerator::FixedSeed(3));
      BuildResources resources;
      resources.spareFolder = spare;
      const BuildOutcome outcome = RunScripted(list, report, host, generator, resources);
      const bool completed = outcome.kind == BuildOutcome::Kind::kCompleted;
      if (outcome.previousPackageChanged) {
        return std::string("the previous package is said to be changed");
      }
      return completed == c.replaced ? "" : "outcome " + std::to_string(int(outcome.kind));
    });
    EXPECT_EQ(problem, "");
    if (c.replaced) {
      const testing::TestPackage built = testing::ReadTestPackage(ReadFileBytes(package));
      ASSERT_EQ(built.records.size(), 1u);
      EXPECT_EQ(built.records[0].content, "some source bytes");
    } else {
      EXPECT_EQ(ReadFileBytes(package), "the previous package");
    }
    EXPECT_TRUE(std::filesystem::is_empty(spare));
  }
}

TEST_F(PermissionTest, MissingRightsFailTheirStep) {
  const std::string unreadable = folder / "unreadable";
  WriteFileBytes(unreadable, "secret");
  ASSERT_EQ(::chmod(unreadable.c_str(), 0000), 0);
  const std::string newPackage = Shared() + "/new.tedf";
  const std::string ownPackage = folder / "own.tedf";
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);  // the user may create own.tedf here
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::string package;
    std::string line;
  };
  const Case cases[] = {
      {"NoRightToCreateThePackage",
       {folder / "source"},
       newPackage,
       "ERR: EFCreateError" + kMiddle + "Cannot create file \"" + newPackage +
           "\". Permission denied"},
      {"NoRightToReadASource",
       {unreadable},
       ownPackage,
       "ERR: EFOpenError" + kMiddle + "Cannot open file \"" + unreadable + "\". Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildUnprivileged(c.paths, c.package, {c.line}), "");
    EXPECT_FALSE(testing::PathExists(c.package));
  }
}

// Without a spare folder a package that must be written in place is emptied when the build
// begins; a build that then fails says so, rather than that nothing was written.
TEST_F(PermissionTest, AFailedInPlaceBuildWithoutASpareFolderSaysThePreviousPackageChanged) {
  const std::string package = Shared() + "/p.tedf";
  WriteFileBytes(package, "the previous package");
  ASSERT_EQ(::chmod(package.c_str(), 0666), 0);
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);  // not a regular file: fails its step
  const std::string problem = testing::RunUnprivileged([&]() -> std::string {
    testing::VectorPathList list({folder / "source", folder / "fifo"});
    BuildReport report;
    testing::ScriptedBuildHost host;
    host.packagePath = package;
    RandomGenerator generator(RandomGenerator::FixedSeed(3));
    const BuildOutcome outcome = RunScripted(list, report, host, generator);
    if (outcome.kind != BuildOutcome::Kind::kFailed || !outcome.previousPackageChanged) {
      return "outcome " + std::to_string(int(outcome.kind)) + ", changed " +
             std::to_string(outcome.previousPackageChanged);
    }
    return "";
  });
  EXPECT_EQ(problem, "");
  EXPECT_NE(ReadFileBytes(package), "the previous package");
}

// The same rewrite on a really full file system: the new package needs more room than the
// previous one owns, so the build fails with one EWriteError line before its final copy, and
// the previous package stays byte for byte.
TEST_F(PermissionTest, AFullDiskFailsAnInPlaceRewriteWithThePreviousPackageWhole) {
  testing::SmallFileSystem disk(testing::SmallFileSystemKind::kTmpfs, 4 << 20);
  if (!disk.Mounted()) {
    GTEST_SKIP() << disk.Reason();
  }
  const std::string shared = disk / "shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
  const std::string package = shared + "/p.tedf";
  const std::string spare = folder / "spare";
  std::filesystem::create_directory(spare);
  ASSERT_EQ(::chmod(spare.c_str(), 0777), 0);
  // Bytes that do not compress: the new package is some 3 MiB.
  WriteFileBytes(folder / "large", testing::RandomBytes(3 << 20, 5));
  ASSERT_EQ(::chmod((folder / "large").c_str(), 0644), 0);
  WriteFileBytes(package, "the previous package");
  ASSERT_EQ(::chmod(package.c_str(), 0666), 0);
  ASSERT_GT(disk.FillUp("filler"), 0u);

  const std::string problem = testing::RunUnprivileged([&]() -> std::string {
    testing::VectorPathList list({folder / "large"});
    BuildReport report;
    testing::ScriptedBuildHost host;
    host.packagePath = package;
    RandomGenerator generator(RandomGenerator::FixedSeed(3));
    BuildResources resources;
    resources.spareFolder = spare;
    const BuildOutcome outcome = RunScripted(list, report, host, generator, resources);
    const std::vector<std::string> expected = {"ERR: EWriteError" + kMiddle + "Stream write error"};
    if (outcome.kind != BuildOutcome::Kind::kFailed || report.Lines() != expected) {
      return "outcome " + std::to_string(int(outcome.kind)) + ", " +
             std::to_string(report.Lines().size()) + " report line(s)";
    }
    return "";
  });
  EXPECT_EQ(problem, "");
  const std::string left = ReadFileBytes(package);
  EXPECT_TRUE(left == "the previous package")
      << "the previous package was overwritten: " << left.size() << " bytes now";
  EXPECT_TRUE(std::filesystem::is_empty(spare));
}

}  // namespace
}  // namespace tessor
