// Options as users expect them, through the real binary: help after any command, the version,
// a hint for a mistyped option or command, "-" as a project on standard input, and "-o -"
// refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/ProgramRun.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {
namespace {

// An empty start matches every text, so a case whose outStart is "" says nothing about standard
// output.
bool StartsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

// An empty part is found in every text too, which is why the loop below tests an empty errPart by
// comparing standard error with "" instead.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Runs each row of the table as a separate process and checks its exit status, the start of its
// standard output and its standard error. Afterwards it builds once more from standard input and
// looks inside the package.
TEST(OptionsTest, EachOptionCase) {
  TemporaryFolder folder;
  WriteFileBytes(folder / "a", "alpha");
  WriteFileBytes(folder / "b", "bravo");
  // The project lists only a, while the cases that use standard input send their own list.
  WriteFileBytes(folder / "list.tpk", folder / "a\r\n");
  const std::string project = folder / "list.tpk";
  const std::string package = folder / "p.tedf";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string outStart;  // standard output begins with this
    std::string errPart;   // standard error holds this ("" : is empty)
  };
  // Status 2 goes with a refused command line and 0 with help, the version or a finished build.
  // Help wins over a mistake on the same line: "--bogus -h" prints the usage with status 0 and
  // leaves standard error empty.
  const std::vector<Case> cases = {
      {"ShortHelpAfterBuild", {"build", "-h"}, "", 0, "Usage: tessor-pak build", ""},
      {"ShortHelpAfterList", {"list", "-h"}, "", 0, "Usage: tessor-pak list", ""},
      {"ShortHelpAfterVerify", {"verify", "-h"}, "", 0, "Usage: tessor-pak verify", ""},
      {"ShortHelpAfterExtract", {"extract", "-h"}, "", 0, "Usage: tessor-pak extract", ""},
      {"ShortHelpAfterCache", {"cache", "-h"}, "", 0, "Usage: tessor-pak cache prune", ""},
      {"NearMissCacheCommand",
       {"cahce", "prune"},
       "",
       2,
       "",
       "tessor-pak: unknown command 'cahce'; did you mean 'cache'?\n"},
      {"HelpAfterTheArguments",
       {"build", project, "-o", package, "--help"},
       "",
       0,
       "Usage: tessor-pak build",
       ""},
      {"HelpBesideAMistake", {"build", "--bogus", "-h"}, "", 0, "Usage: tessor-pak build", ""},
      {"ShortHelpAlone", {"-h"}, "", 0, "Usage: tessor-pak COMMAND", ""},
      {"ShortVersion", {"-V"}, "", 0, "tessor-pak ", ""},
      {"LongVersion", {"--version"}, "", 0, "tessor-pak ", ""},
      {"NearMissOption",
       {"build", project, "-o", package, "--pasword-file", folder / "a"},
       "",
       2,
       "",
       "tessor-pak build: unknown option --pasword-file; did you mean --password-file?\n"},
      {"NearMissCommand",
       {"biuld", project},
       "",
       2,
       "",
       "tessor-pak: unknown command 'biuld'; did you mean 'build'?\n"},
      {"FarMiss",
       {"build", project, "-o", package, "--frobnicate"},
       "",
       2,
       "",
       "tessor-pak build: unknown option --frobnicate\n"},
      {"ProjectOnStandardInput",
       {"build", "-", "-o", package},
       folder / "b\n" + folder / "a\n",
       0,
       "#> errors: 0 | warnings: 0\n",
       ""},
      {"ProjectAndPasswordBothOnStandardInput",
       {"build", "-", "-o", package, "--password-stdin"},
       folder / "b\n",
       2,
       "",
       "tessor-pak build: the project ('-') and --password-stdin cannot both be standard input\n"},
      {"PackageToStandardOutput",
       {"build", project, "-o", "-"},
       "",
       2,
       "",
       "tessor-pak build: -o -: a package needs a seekable file, not standard output; name a "
       "file (./- for one called '-')\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(package.c_str());
    // The program runs inside the temporary folder, so a package written to a file literally
    // called "-" would land where the check at the end of the loop looks for it.
    const ProgramResult run = RunTessorPak(c.args, c.input, {}, folder.Path());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(StartsWith(run.out, c.outStart)) << run.out;
    // Success has to be silent on standard error, so unexpected text there fails the case even if
    // the status is right.
    if (c.errPart.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_TRUE(Has(run.err, c.errPart)) << run.err;
    }
    EXPECT_FALSE(PathExists(folder / "-")) << "a file named '-' was made";
  }
  // The project read from standard input was built in its order.
  ASSERT_EQ(RunTessorPak({"build", "-", "-o", package}, folder / "b\r\n" + folder / "a\r\n").status,
            0);
  // The list sent names b before a, so record 0 must hold "bravo". An implementation that sorted
  // the paths would put "alpha" first and fail here.
  const TestPackage built = ReadTestPackage(ReadFileBytes(package));
  // The size is asserted, not just expected, because the lines below index both records.
  ASSERT_EQ(built.records.size(), 2u);
  EXPECT_EQ(built.records[0].content, "bravo");
  EXPECT_EQ(built.records[1].content, "alpha");
}

// The default password is cut by characters, as the settings reader cuts it: a help that said
// bytes would have a user count a multi-byte password wrong.
TEST(OptionsTest, BuildHelpSaysHowTheDefaultPasswordIsCut) {
  std::string help = RunTessorPak({"build", "--help"}).out;
  // The help text is wrapped, and the phrase may fall across a line end. With each line break
  // turned into a space, "cut after" at the end of one line and "32 characters" at the start of
  // the next are still found as one phrase.
  std::replace(help.begin(), help.end(), '\n', ' ');
  EXPECT_TRUE(Has(help, "cut after 32 characters")) << help;
  EXPECT_FALSE(Has(help, "32 bytes")) << help;
}

}  // namespace
}  // namespace tessor::testing
