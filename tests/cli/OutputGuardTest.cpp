// A build never writes its package over one of its inputs: the project file, the password file
// or a listed source, however the output names it. Through the real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/ProgramRun.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {
namespace {

// The fixed text between the error class and the message in the report's ERR line. Its outer
// spaces are part of the expected output, since the cases join the three pieces with nothing
// between them.
const std::string kMiddle = " ошибка с сообщением : ";

// Maps each name directly in the folder to what it holds, so two snapshots are equal only if no
// file was added, removed or changed. Subfolders are not entered.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The link test has to come first, because is_regular_file follows links. The link to-a.tedf
    // is recorded as "-> a.bin", so replacing it with a regular file shows up even if the bytes
    // are the same.
    files[name] = entry.is_symlink()        ? "-> " + std::filesystem::read_symlink(entry).string()
                  : entry.is_regular_file() ? ReadFileBytes(entry.path().string())
                                            : "?";
  }
  return files;
}

// Sets up a small project, a password file and several other names for the same inputs, so that
// each case can aim the output at one of them.
class OutputGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(At("a.bin"), "alpha");
    WriteFileBytes(At("b.bin"), "bravo");
    // The entries are relative and the runs set no working folder, so the expected results depend
    // on the entries being resolved from the project's own folder.
    WriteFileBytes(At("ok.tpk"), "a.bin\r\nb.bin\r\n");
    // The second entry is the package this project will be built to, and it does not exist
    // beforehand.
    WriteFileBytes(At("self.tpk"), "a.bin\r\nself.tedf\r\n");
    WriteFileBytes(At("pw"), "secret\n");
    // A hard link is the same file under another name, so comparing paths, even with links
    // resolved, could not tell that hard.bin is a.bin.
    ASSERT_EQ(::link(At("a.bin").c_str(), At("hard.bin").c_str()), 0);
    ASSERT_EQ(::symlink("a.bin", At("to-a.tedf").c_str()), 0);
    ASSERT_EQ(::symlink("ok.tpk", At("to-project").c_str()), 0);
  }

  std::string At(const std::string& name) const { return m_folder / name; }

  TemporaryFolder m_folder;
};

TEST_F(OutputGuardTest, AnInputIsNeverOverwritten) {
  // Builds the refusal text shared by the report and standard error. Entries count from 1 and are
  // quoted as the list writes them: writing over b.bin in ok.tpk gives Entry 2 of the list,
  // "b.bin", and the hard link is blamed on entry 1, "a.bin".
  const auto refusedSource = [&](const std::string& output, const std::string& entry, int at) {
    return "Cannot create file \"" + output + "\". Entry " + std::to_string(at) +
           " of the list, \"" + entry + "\", is the package being built";
  };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;  // the report: empty when refused before the build
    std::string err;
  };
  // The project and the password file are refused before the build starts, so the report is empty.
  // A listed source is refused by the build itself, which puts an ERR line in the report and the
  // same reason on standard error. When the output is spelled differently from the project path,
  // the message gives both names.
  const Case cases[] = {
      {"TheProject",
       {"build", At("ok.tpk"), "-o", At("ok.tpk")},
       "",
       "tessor-pak build: cannot write the package to " + At("ok.tpk") +
           ": it is the project file; nothing written\n"},
      {"TheProjectByAnotherPath",
       {"build", At("ok.tpk"), "-o",
        m_folder.Path() + "/./../" + std::filesystem::path(m_folder.Path()).filename().string() +
            "/ok.tpk"},
       "",
       "tessor-pak build: cannot write the package to " + m_folder.Path() + "/./../" +
           std::filesystem::path(m_folder.Path()).filename().string() +
           "/ok.tpk: it is the project file " + At("ok.tpk") + "; nothing written\n"},
      {"TheProjectThroughASymlink",
       {"build", At("ok.tpk"), "-o", At("to-project")},
       "",
       "tessor-pak build: cannot write the package to " + At("to-project") +
           ": it is the project file " + At("ok.tpk") + "; nothing written\n"},
      {"ThePasswordFile",
       {"build", At("ok.tpk"), "-o", At("pw"), "--password-file", At("pw")},
       "",
       "tessor-pak build: cannot write the package to " + At("pw") +
           ": it is the password file; nothing written\n"},
      {"ASource",
       {"build", At("ok.tpk"), "-o", At("b.bin")},
       "ERR: EFCreateError" + kMiddle + refusedSource(At("b.bin"), "b.bin", 2) + "\n",
       "tessor-pak build: failed: " + refusedSource(At("b.bin"), "b.bin", 2) +
           "; nothing written\n"},
      {"AHardLinkToASource",
       {"build", At("ok.tpk"), "-o", At("hard.bin")},
       "ERR: EFCreateError" + kMiddle + refusedSource(At("hard.bin"), "a.bin", 1) + "\n",
       "tessor-pak build: failed: " + refusedSource(At("hard.bin"), "a.bin", 1) +
           "; nothing written\n"},
      {"ASymlinkToASource",
       {"build", At("ok.tpk"), "-o", At("to-a.tedf")},
       "ERR: EFCreateError" + kMiddle + refusedSource(At("to-a.tedf"), "a.bin", 1) + "\n",
       "tessor-pak build: failed: " + refusedSource(At("to-a.tedf"), "a.bin", 1) +
           "; nothing written\n"},
      // Before, this failed half-way on the package's own lock ("Resource temporarily
      // unavailable").
      {"ItsOwnNewPackageListed",
       {"build", At("self.tpk"), "-o", At("self.tedf")},
       "ERR: EFCreateError" + kMiddle + refusedSource(At("self.tedf"), "self.tedf", 2) + "\n",
       "tessor-pak build: failed: " + refusedSource(At("self.tedf"), "self.tedf", 2) +
           "; nothing written\n"},
  };
  // Taken once, before the first case. Every case is compared with this same state, so damage done
  // by one also fails those after it.
  const std::map<std::string, std::string> before = Snapshot(m_folder.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult run = RunTessorPak(c.args);
    // Both kinds of refusal end with status 2, also where the build had already begun its report.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(Snapshot(m_folder.Path()), before) << "an input changed or a file was left";
  }
  // The same project builds where it may.
  EXPECT_EQ(RunTessorPak({"build", At("ok.tpk"), "-o", At("ok.tedf")}).status, 0);
}

}  // namespace
}  // namespace tessor::testing
