// A project's relative entries name files below the project's own folder, wherever tessor-pak
// runs from; the report still names a missing entry as the project writes it. Through the real
// binary, run from another folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/ProgramRun.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {
namespace {

class RelativeEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"proj", "proj/assets", "elsewhere"}) {
      ASSERT_EQ(::mkdir((m_folder / folder).c_str(), 0700), 0);
    }
    WriteFileBytes(m_folder / "proj/assets/a.png", "alpha");
    WriteFileBytes(m_folder / "proj/b.bin", "bravo");
    WriteFileBytes(m_folder / "outside.bin", "outside");
    WriteFileBytes(m_folder / "absolute.bin", "absolute");
    // A file of the same name in the working folder must not be taken instead.
    WriteFileBytes(m_folder / "elsewhere/b.bin", "wrong one");
    m_entries = {"assets/a.png", "b.bin", "../outside.bin", m_folder / "absolute.bin"};
    m_contents = {"alpha", "bravo", "outside", "absolute"};
    WriteProject("complete.tpk", m_entries);
    std::vector<std::string> withMissing = m_entries;
    withMissing.insert(withMissing.begin() + 1, "assets/missing.png");
    WriteProject("missing.tpk", withMissing);
  }

  void WriteProject(const std::string& name, const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) {
      text += entry + "\r\n";
    }
    WriteFileBytes(m_folder / ("proj/" + name), text);
  }

  // Runs from the folder "elsewhere", beside the project's folder.
  ProgramResult RunElsewhere(const std::vector<std::string>& args, const std::string& input = "") {
    return RunTessorPak(args, input, {}, m_folder / "elsewhere");
  }

  void ExpectRecords(const std::string& package) {
    const TestPackage read = ReadTestPackage(ReadFileBytes(package));
    ASSERT_EQ(read.records.size(), m_contents.size());
    for (std::size_t i = 0; i < m_contents.size(); ++i) {
      EXPECT_EQ(read.records[i].content, m_contents[i]) << "record " << i;
    }
  }

  TemporaryFolder m_folder;
  std::vector<std::string> m_entries;
  std::vector<std::string> m_contents;
};

TEST_F(RelativeEntriesTest, BuildFindsThemBelowTheProjectFromAnyFolder) {
  // The project named relatively and absolutely; the package relatively to the working folder.
  for (const std::string& project :
       {std::string("../proj/missing.tpk"), m_folder / "proj/missing.tpk"}) {
    SCOPED_TRACE(project);
    const ProgramResult build = RunElsewhere({"build", project, "-o", "p.tedf", "--seed", "3"});
    EXPECT_EQ(build.status, 1) << build.err;
    EXPECT_EQ(build.out, "assets/missing.png\n#> errors: 1 | warnings: 0\n");
    EXPECT_EQ(build.err, "tessor-pak build: 1 of 5 files missing; package written\n");
    ExpectRecords(m_folder / "elsewhere/p.tedf");
  }
}

TEST_F(RelativeEntriesTest, ListAndVerifyReadThemThere) {
  ASSERT_EQ(RunElsewhere({"build", "../proj/complete.tpk", "-o", "p.tedf"}).status, 0);
  const ProgramResult verify =
      RunElsewhere({"verify", "p.tedf", "--project", "../proj/complete.tpk"});
  EXPECT_EQ(verify.status, 0) << verify.out;
  EXPECT_NE(verify.out.find("same as the project's files"), std::string::npos) << verify.out;
  // The names shown are the files' paths from the working folder.
  const ProgramResult list = RunElsewhere({"list", "p.tedf", "--project", "../proj/complete.tpk"});
  EXPECT_EQ(list.status, 0) << list.err;
  for (const std::string& shown :
       {std::string("../proj/assets/a.png"), std::string("../proj/b.bin"),
        std::string("../proj/../outside.bin"), m_folder / "absolute.bin"}) {
    EXPECT_NE(list.out.find("  " + shown + "\n"), std::string::npos) << shown << "\n" << list.out;
  }
  // From the project's own folder nothing changes: the entries read as written.
  const ProgramResult here =
      RunTessorPak({"list", m_folder / "elsewhere/p.tedf", "--project", "complete.tpk", "--json"},
                   "", {}, m_folder / "proj");
  EXPECT_NE(here.out.find("\"path\": \"assets/a.png\""), std::string::npos) << here.out;
}

// A project piped in has no folder of its own: its relative entries are taken from the working
// folder, as the shell's own paths are.
TEST_F(RelativeEntriesTest, AProjectOnStandardInputUsesTheWorkingFolder) {
  const ProgramResult build = RunTessorPak({"build", "-", "-o", m_folder / "p.tedf"},
                                           "assets/a.png\r\nb.bin\n", {}, m_folder / "proj");
  EXPECT_EQ(build.status, 0) << build.err;
  const TestPackage read = ReadTestPackage(ReadFileBytes(m_folder / "p.tedf"));
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0].content, "alpha");
  EXPECT_EQ(read.records[1].content, "bravo");
}

// The autosaved copy lies in the data folder beside the program, where the relative entries
// would name other files: it names each file by an absolute path.
TEST_F(RelativeEntriesTest, AutosaveKeepsTheFilesTheBuildUsed) {
  const std::string name = "relative-autosave-" + std::to_string(::getpid());
  const std::string saved =
      std::filesystem::path(TessorPakPath()).parent_path().string() + "/data/" + name + ".tpk";
  const ProgramResult build = RunElsewhere(
      {"build", "../proj/complete.tpk", "-o", m_folder / (name + ".tedf"), "--autosave"});
  EXPECT_EQ(build.status, 0) << build.err;
  const std::string elsewhere = m_folder / "elsewhere";
  EXPECT_EQ(ReadFileBytes(saved),
            elsewhere + "/../proj/assets/a.png\r\n" + elsewhere + "/../proj/b.bin\r\n" + elsewhere +
                "/../proj/../outside.bin\r\n" + m_folder / "absolute.bin\r\n");
  ::unlink(saved.c_str());
}

}  // namespace
}  // namespace tessor::testing
