/*
 * Checks how a file list is saved as a project file in a data folder, first by calling
 * AutosaveProject directly and then as the last step of a whole build. In the direct tests the
 * list, a package path and the data folder go in, and the file that appears, or the EFCreateError,
 * is compared. In the build tests RunBuild drives an AutosavingHost, whose Autosave hands the same
 * list to AutosaveProject, and the report lines show what became of it. The fixture leaves the
 * data folder uncreated, so a test that wants the save to work must create it before calling
 * Build.
 */
#include "project/AutosaveProject.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/RandomGenerator.h"
#include "core/packaging/BuildHost.h"
#include "core/packaging/BuildReport.h"
#include "core/packaging/PackageBuild.h"
#include "project/policy/DataFolder.h"
#include "project/policy/ProgramPolicy.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::PathExists;
using testing::ReadFileBytes;
using testing::TemporaryFolder;
using testing::WriteFileBytes;

TEST(AutosaveProjectTest, WritesBaseNameIntoDataFolderReplacingOldFile) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder / "data");
  WriteFileBytes(folder / "data/my.level.tpk", "stale\r\n");
  FileList list;
  list.AddPaths({"/src/a.png", "/src/b c.wav"});
  // The check mark must leave no trace: the file expected below holds both paths and nothing else.
  list.SetChecked(1, true);

  // Just the last extension is replaced, so "my.level.tedf" becomes "my.level.tpk", and the dot in
  // the folder "/out.d" plays no part.
  AutosaveProject(list, "/out.d/my.level.tedf", folder / "data/");

  EXPECT_EQ(ReadFileBytes(folder / "data/my.level.tpk"), "/src/a.png\r\n/src/b c.wav\r\n");
}

TEST(AutosaveProjectTest, MissingDataFolderNamesTheProjectFile) {
  TemporaryFolder folder;
  FileList list;
  list.AddPaths({"/src/a.png"});
  try {
    // Nothing has created "data" here, so the file cannot be opened.
    AutosaveProject(list, "/out/level1.tedf", folder / "data/");
    FAIL() << "no error";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), "Cannot create file \"" + (folder / "data/level1.tpk") +
                                   "\". No such file or directory");
  }
  // A failed save must not create the missing folder as a side effect.
  EXPECT_FALSE(PathExists(folder / "data"));
}

TEST(AutosaveProjectTest, WritesIntoDataFolderBesideTheProgram) {
  // The build lays out a data folder beside this test's executable, as beside the editor's.
  const std::string base = "autosave-test-" + std::to_string(::getpid());
  const DataFolder dataFolder = ResolveProgramPolicy().dataFolder;
  // This folder is shared by every run of the test program, so the process id in the name keeps
  // runs side by side from overwriting each other's file.
  const std::string expectedPath = dataFolder.Path() + base + ".tpk";
  // Without the folder the save below would throw, which would hide the real cause, a wrong build
  // layout.
  ASSERT_TRUE(std::filesystem::is_directory(dataFolder.Path()));
  FileList list;
  list.AddPaths({"/src/a.png"});

  AutosaveProject(list, "/elsewhere/" + base + ".tedf", dataFolder);

  EXPECT_EQ(ReadFileBytes(expectedPath), "/src/a.png\r\n");
  // Reached even when the comparison above fails, since EXPECT_EQ does not return, so the shared
  // folder is not left with the file.
  std::filesystem::remove(expectedPath);
}

// A host that builds into a temporary folder and autosaves the window's list into a data
// folder of the test's choosing.
class AutosavingHost : public BuildHost {
 public:
  AutosavingHost(const FileList& list, std::string packagePath, std::string dataFolderPath)
      : m_list(list),
        m_packagePath(std::move(packagePath)),
        m_dataFolderPath(std::move(dataFolderPath)) {}

  std::optional<std::string> ChoosePackagePath() override { return m_packagePath; }
  bool UsePassword() override { return false; }
  std::string PasswordText() override { return {}; }
  bool UseCryptography() override { return false; }
  // Makes the build call Autosave once the package is written.
  bool UseAutosave() override { return true; }
  void SetProgressMaximum(std::int32_t) override {}
  void SetProgress(std::int32_t) override {}
  bool InterruptRequested() override { return false; }
  // An exception from the save is let through to the build, which turns it into the failure line
  // at the end of the report.
  void Autosave(const std::string& packagePath) override {
    AutosaveProject(m_list, packagePath, m_dataFolderPath);
  }

 private:
  // Held by reference, so the list must outlive the host.
  const FileList& m_list;
  std::string m_packagePath;
  std::string m_dataFolderPath;
};

// Lists one file that exists and one that does not, so every build here packs one record and
// reports one missing path.
class BuildWithAutosaveTest : public ::testing::Test {
 protected:
  BuildWithAutosaveTest() {
    WriteFileBytes(m_folder / "present.txt", "some content");
    m_list.AddPaths({m_folder / "present.txt", m_folder / "absent.txt"});
  }

  // Runs one build with a fixed seed, so that repeated runs draw the same random numbers. The
  // host, generator and build end with the call; the report is returned by value.
  BuildReport Build() {
    BuildReport report;
    AutosavingHost host(m_list, m_folder / "level1.tedf", m_folder / "data/");
    RandomGenerator generator(RandomGenerator::FixedSeed(7));
    PackageBuild build(m_list, report, host, generator);
    RunBuild(build);
    return report;
  }

  TemporaryFolder m_folder;
  FileList m_list;
};

TEST_F(BuildWithAutosaveTest, MissingDataFolderFailsAfterSummaryLine) {
  const BuildReport report = Build();
  const std::string message =
      "Cannot create file \"" + (m_folder / "data/level1.tpk") + "\". No such file or directory";
  // The order matters: the missing path, then the summary, then the failed save, which does not
  // undo the summary.
  EXPECT_EQ(report.Lines(), (std::vector<std::string>{m_folder / "absent.txt", SummaryLine(1),
                                                      FailureLine("EFCreateError", message)}));
  // The package was complete before autosave ran.
  const auto package = testing::ReadTestPackage(ReadFileBytes(m_folder / "level1.tedf"));
  // Two entries but one record, since the missing file adds none.
  ASSERT_EQ(package.records.size(), 1u);
  EXPECT_EQ(package.records[0].content, "some content");
}

TEST_F(BuildWithAutosaveTest, PresentDataFolderReceivesProjectNamedAfterPackage) {
  std::filesystem::create_directory(m_folder / "data");
  const BuildReport report = Build();
  EXPECT_EQ(report.Lines(), (std::vector<std::string>{m_folder / "absent.txt", SummaryLine(1)}));
  // The project keeps the missing file too: it records the list, not what was packed.
  EXPECT_EQ(ReadFileBytes(m_folder / "data/level1.tpk"),
            m_folder / "present.txt" + "\r\n" + m_folder / "absent.txt" + "\r\n");
}

TEST_F(BuildWithAutosaveTest, NameWithALineBreakFailsAfterSummaryAndKeepsTheOldProject) {
  std::filesystem::create_directory(m_folder / "data");
  WriteFileBytes(m_folder / "data/level1.tpk", "earlier\r\n");
  // Lines of a project file end in CR LF, so this path would read back as two entries.
  m_list.AddPaths({m_folder / "cut\r\nname"});

  const BuildReport report = Build();

  // Entries are counted from 1 in the message, and the line break is shown as the visible
  // characters \r\n.
  const std::string message = "Cannot create file \"" + (m_folder / "data/level1.tpk") +
                              "\". Entry 3 has a line break in its path, which a project file "
                              "cannot hold: \"" +
                              m_folder.Path() + "/cut\\r\\nname\"";
  // The new path names no existing file either, so it is reported as missing, with its raw line
  // break, and the summary counts 2.
  EXPECT_EQ(report.Lines(),
            (std::vector<std::string>{m_folder / "absent.txt", m_folder / "cut\r\nname",
                                      SummaryLine(2), FailureLine("EFCreateError", message)}));
  EXPECT_EQ(ReadFileBytes(m_folder / "data/level1.tpk"), "earlier\r\n");
  // The old project must be the sole file in the folder, so a refused save may leave no temporary
  // file behind.
  EXPECT_EQ(std::vector<std::filesystem::path>(
                std::filesystem::directory_iterator(m_folder / "data"), {}),
            std::vector<std::filesystem::path>{m_folder / "data/level1.tpk"});
}

}  // namespace
}  // namespace tessor
