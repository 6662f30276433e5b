// Every build that does not fully succeed says so in one sentence on standard error, so that a
// person sees it when the report goes to a file; standard output keeps the report as it was.
// Through the real binary, one row per way a build can end badly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/ProgramRun.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {
namespace {

// Stands between the error's class name and its message in the report's ERR lines. The comparison
// is byte for byte, so the spaces at both ends count; the sentences on standard error do not
// contain it.
const std::string kMiddle = " ошибка с сообщением : ";
// A sysfs attribute states a length larger than the text it yields, so a reader that trusts the
// stated size runs into the end early. That gives the short read without a file changing during
// the build.
const std::string kSysAttribute = "/sys/kernel/mm/transparent_hugepage/enabled";

class StandardErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(At("a"), "alpha");
    ASSERT_EQ(::mkdir(At("assets").c_str(), 0700), 0);
    const int huge = ::open(At("huge").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(huge, 0);
    // 2^31 bytes is one more than the largest signed 32-bit number.
    ASSERT_EQ(::ftruncate(huge, off_t{1} << 31), 0);  // sparse: no disk used
    ::close(huge);
  }

  std::string At(const std::string& name) const { return m_folder / name; }

  // Writes one entry per line and returns the full path for the command line. An existing project
  // of that name is replaced, and no entries give an empty file.
  std::string Project(const std::string& name, const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) {
      text += entry + "\r\n";
    }
    WriteFileBytes(At(name), text);
    return At(name);
  }

  TemporaryFolder m_folder;
};

TEST_F(StandardErrorTest, EachBadEndingIsOneSentence) {
  // This folder lies beside the binary, not in the temporary folder, so what the test puts there
  // must be removed by hand at the end.
  const std::string dataFolder =
      std::filesystem::path(TessorPakPath()).parent_path().string() + "/data";
  // The autosave is named after the output package: x.tedf is saved as data/x.tpk. The process id
  // keeps test runs at the same time from meeting in the shared folder.
  const std::string autosaveName = "sentence-autosave-" + std::to_string(::getpid());
  // A folder where the autosave wants its file.
  ASSERT_EQ(::mkdir((dataFolder + "/" + autosaveName + ".tpk").c_str(), 0700), 0);
  struct stat info {};
  // A stated size of zero would not promise more bytes than can be read, so the short-read row
  // needs a positive one.
  const bool haveSysAttribute = ::stat(kSysAttribute.c_str(), &info) == 0 && info.st_size > 0;
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    std::string output;
    std::vector<std::string> options;
    // In these rows 1 stands for a package written with files missing and 2 for a failure. A
    // failed autosave gives 2 even though the package has been written by then.
    int status;
    std::string out;  // the report, as before
    std::string err;
  };
  // Built inside the test because many expected texts contain the temporary folder's path. An
  // entry that names a folder counts as missing, so "gone" and "assets" make 2 of 3 in the first
  // row.
  const std::vector<Case> cases = {
      {"MissingFiles",
       {"a", "gone", "assets"},
       At("p.tedf"),
       {},
       1,
       "gone\nassets\n#> errors: 2 | warnings: 0\n",
       "tessor-pak build: 2 of 3 files missing; package written\n"},
      {"EmptyList",
       {},
       At("p.tedf"),
       {},
       2,
       "ERR: List of files to add to the package - clear...\n#> errors: 1 | warnings: 0\n",
       "tessor-pak build: the project lists no files; nothing written\n"},
      {"OutputIsAFolder",
       {"a"},
       At("assets"),
       {},
       2,
       "ERR: EFCreateError" + kMiddle + "Cannot create file \"" + At("assets") +
           "\". Is a directory\n",
       "tessor-pak build: failed: Cannot create file \"" + At("assets") +
           "\". Is a directory; nothing written\n"},
      {"OutputFolderMissing",
       {"a"},
       At("no/such/p.tedf"),
       {},
       2,
       "ERR: EFCreateError" + kMiddle + "Cannot create file \"" + At("no/such/p.tedf") +
           "\". No such file or directory\n",
       "tessor-pak build: failed: Cannot create file \"" + At("no/such/p.tedf") +
           "\". No such file or directory; nothing written\n"},
      {"SourceNotARegularFile",
       {"a", "/dev/urandom"},
       At("p.tedf"),
       {},
       2,
       "ERR: EFOpenError" + kMiddle + "Cannot open file \"/dev/urandom\". Not a regular file\n",
       "tessor-pak build: failed: Cannot open file \"/dev/urandom\". Not a regular file; "
       "nothing written\n"},
      {"SourceReadsShort",
       {"gone", kSysAttribute},
       At("p.tedf"),
       {},
       2,
       "gone\nERR: EReadError" + kMiddle + "Stream read error\n",
       "tessor-pak build: failed: " + kSysAttribute + ": Stream read error; nothing written\n"},
      {"SourceTooLarge",
       {"a", "huge"},
       At("p.tedf"),
       {},
       2,
       "ERR: EStreamError" + kMiddle + "Out of memory while expanding memory stream\n",
       "tessor-pak build: failed: " + At("huge") +
           ": Out of memory while expanding memory stream; nothing written\n"},
      {"PackageWriteFails",
       {"a"},
       "/dev/full",
       {},
       2,
       "ERR: EWriteError" + kMiddle + "Stream write error\n",
       // The report line keeps its fixed text; the sentence adds what the system said.
       "tessor-pak build: failed: /dev/full: Stream write error: No space left on device; "
       "nothing written\n"},
      {"AutosaveFails",
       {"a", "gone"},
       At(autosaveName + ".tedf"),
       {"--autosave"},
       2,
       "gone\n#> errors: 1 | warnings: 0\nERR: EFCreateError" + kMiddle + "Cannot create file \"" +
           dataFolder + "/" + autosaveName + ".tpk\". Is a directory\n",
       "tessor-pak build: 1 of 2 files missing; package written; then failed: Cannot create "
       "file \"" +
           dataFolder + "/" + autosaveName + ".tpk\". Is a directory\n"},
  };
  for (const Case& c : cases) {
    // One side is made a std::string so that the text is compared; two char pointers would compare
    // addresses.
    if (c.name == std::string("SourceReadsShort") && !haveSysAttribute) {
      continue;  // no /sys attribute with a stated length here
    }
    SCOPED_TRACE(c.name);
    // Each row writes list.tpk anew, so no entries carry over from the row before.
    std::vector<std::string> args = {"build", Project("list.tpk", c.entries), "-o", c.output};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProgramResult run = RunTessorPak(args);
    // These checks do not stop the test: a bad row still shows its status and both outputs, the
    // later rows run, and the folder made for the autosave is removed at the end.
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
  ::rmdir((dataFolder + "/" + autosaveName + ".tpk").c_str());
}

}  // namespace
}  // namespace tessor::testing
