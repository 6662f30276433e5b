// The commands run in-process, where the test can stand in for the terminal and for Ctrl-C.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/BuildCommand.h"
#include "cli/JsonText.h"
#include "cli/TerminalText.h"
#include "cli/TessorPak.h"
#include "cli/UsageError.h"
#include "core/base/Hex.h"
#include "core/base/Md5.h"
#include "core/base/Utf8.h"
#include "core/cache/CacheFolder.h"
#include "core/packaging/BuildReport.h"
#include "project/ExtractFolder.h"
#include "project/policy/DataFolder.h"
#include "tests/cli/TerminalLine.h"
#include "tests/cli/TestPolicy.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::cli {
namespace {

using tessor::testing::ReadFileBytes;
using tessor::testing::TemporaryFolder;
using tessor::testing::TestPolicy;
using tessor::testing::WriteFileBytes;

// Runs commands in-process on string streams and gathers exit status, output and error output in a
// CommandRun, whose status of -1 stands until a command has returned. One fixture drives
// BuildCommand directly over a small project, so a test can choose the policy, the stop signal and
// standard input. The other goes through RunTessorPak with paths full of control characters, and
// compares what a terminal is shown with what a pipe receives. Between them, plain table tests
// cover the argument parser, JSON strings, terminal escaping and path joining that the commands'
// text relies on.
struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

class BuildCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(m_folder / "a", std::string(10, 'a'));
    WriteFileBytes(m_folder / "b", std::string(20, 'b'));
    WriteFileBytes(m_folder / "c", std::string(30, 'c'));
    // The slash binds tighter than the plus, so this joins three full paths, each with its own CR
    // LF line end. The files hold 10, 20 and 30 bytes, which is where the 60 B in the progress
    // test comes from.
    WriteFileBytes(Project(), m_folder / "a\r\n" + m_folder / "b\r\n" + m_folder / "c\r\n");
  }

  CommandRun Build(
      std::vector<std::string> extra, bool terminal = false,
      std::function<int()> stopSignal = [] { return 0; }, std::string input = "") {
    // The data folder named here is not created by SetUp; a test that autosaves into it has to
    // make it first.
    return BuildWith(TestPolicy(m_folder / "data/"), std::move(extra), terminal,
                     std::move(stopSignal), std::move(input));
  }

  CommandRun BuildWith(
      ProgramPolicy policy, std::vector<std::string> extra, bool terminal = false,
      std::function<int()> stopSignal = [] { return 0; }, std::string input = "") {
    // Every build of this fixture writes to the same package path, so a later build replaces the
    // earlier package and meets the record cache that one left. The extra options come last, after
    // the project and the output.
    std::vector<std::string> args = {Project(), "-o", Package()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CommandRun run;
    Terminals terminals;
    // Only standard error is marked as a terminal, since that is where the progress bar is drawn;
    // standard output keeps its default.
    terminals.err = terminal;
    run.status = BuildCommand(in, std::move(policy), terminals, std::move(stopSignal))
                     .Execute(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  std::string Project() const { return m_folder / "list.tpk"; }
  std::string Package() const { return m_folder / "p.tedf"; }

  TemporaryFolder m_folder;
};

TEST_F(BuildCommandTest, AStopSignalAfterTheFirstItemKeepsThePreviousPackage) {
  // The exit status follows the shell's convention of 128 plus the signal number: SIGINT is 2 and
  // gives 130, SIGTERM is 15 and gives 143, SIGHUP is 1 and gives 129.
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    WriteFileBytes(Package(), "previous");
    int checks = 0;
    // The builder asks before each item: the second question comes after the first item.
    const CommandRun run = Build({}, false, [&] { return ++checks >= 2 ? c.signal : 0; });
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("interrupted"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(Package()), "previous");
    // The five entries are a, b, c, list.tpk and the previous p.tedf. A sixth would be a partly
    // written package that the interrupted build did not remove.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(m_folder.Path())) {
      ++entries;
    }
    EXPECT_EQ(entries, 5u) << "a temporary file was left behind";
  }
}

TEST_F(BuildCommandTest, EveryNumberOfJobsBuildsTheSamePackage) {
  // The seed is fixed so that the number of jobs is the only thing that differs between the
  // builds; the packages can then be compared byte for byte with the one made by a single job.
  ASSERT_EQ(Build({"--seed", "5", "--jobs", "1"}).status, 0);
  const std::string alone = ReadFileBytes(Package());
  for (const char* jobs : {"2", "3", "8"}) {
    SCOPED_TRACE(jobs);
    ASSERT_EQ(Build({"--seed", "5", "-j", jobs}).status, 0);
    EXPECT_EQ(ReadFileBytes(Package()), alone);
  }
  // 0 and 257 lie just outside the accepted range of 1 to 256; the others are not whole numbers of
  // the accepted form. All must end as usage errors with the same sentence.
  for (const char* wrong : {"0", "257", "two", "", "-1"}) {
    SCOPED_TRACE(wrong);
    const CommandRun run = Build({"--jobs", wrong});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--jobs needs a whole number from 1 to 256"), std::string::npos)
        << run.err;
  }
}

TEST_F(BuildCommandTest, ProgressBarOnlyOnATerminalAndWithoutQuiet) {
  const CommandRun terminal = Build({}, true);
  EXPECT_EQ(terminal.status, 0);
  // The last drawing shows every file and the sum of their sizes, then the line is cleared.
  const std::size_t last = terminal.err.rfind("files 3/3  60 B of 60 B");
  ASSERT_NE(last, std::string::npos) << terminal.err;
  tessor::testing::TerminalLine line(80);
  line.Feed(terminal.err);
  EXPECT_EQ(line.Draws().back().rfind("files 3/3  60 B of 60 B", 0), 0u);
  EXPECT_EQ(line.Shown(), "");
  EXPECT_EQ(line.NewLines(), 0u);
  EXPECT_EQ(line.Problems(), std::vector<std::string>{});
  EXPECT_EQ(terminal.out, "#> errors: 0 | warnings: 0\n");

  // Each condition is dropped in turn: --quiet silences the bar even on a terminal, and without a
  // terminal it is not drawn even though nothing asked for quiet.
  EXPECT_EQ(Build({"--quiet"}, true).err, "");
  EXPECT_EQ(Build({}, false).err, "");
}

TEST_F(BuildCommandTest, PasswordStdinTakesTheFirstLineWithoutItsEnd) {
  const CommandRun run = Build(
      {"--password-stdin", "--use-password", "--use-crypt"}, false, [] { return false; },
      "line one\r\nline two\n");
  ASSERT_EQ(run.status, 0);
  const auto package = tessor::testing::ReadTestPackage(ReadFileBytes(Package()));
  // The digest is that of the eight characters alone: both the CR and the LF are stripped, and the
  // second line is not read as part of the password. A stray CR would give another digest, and the
  // package would then not match the password as typed.
  EXPECT_EQ(package.digest, Md5Of("line one"));
  // Both options were given, and the package stores 0 for each, so 0 must not be read here as
  // switched off.
  EXPECT_EQ(package.passwordFlag, 0);
  EXPECT_EQ(package.cryptographyFlag, 0);
}

// Without options, a build takes the default password and the record cache folder from what
// main() decided; the options still win over it.
TEST_F(BuildCommandTest, DefaultsComeFromThePolicyItIsGiven) {
  WriteFileBytes(m_folder / "setting", "from the setting\n");
  WriteFileBytes(m_folder / "other", "from the option\n");
  const struct {
    const char* name;
    std::vector<std::string> extra;
    std::string password;
    bool cacheKept;
  } cases[] = {
      {"no options", {}, "from the setting", true},
      {"--password-file", {"--password-file", m_folder / "other"}, "from the option", true},
      {"--no-cache", {"--no-cache"}, "from the setting", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh cache home for each case, so that a records folder found afterwards can only come
    // from this case's build.
    TemporaryFolder cacheHome;
    ProgramPolicy policy = TestPolicy(m_folder / "data/");
    policy.defaultPasswordFile = m_folder / "setting";
    policy.recordCacheFolder = cacheHome / "records";
    ASSERT_EQ(BuildWith(policy, c.extra).status, 0);
    const auto package = tessor::testing::ReadTestPackage(ReadFileBytes(Package()));
    EXPECT_EQ(package.digest, Md5Of(c.password));
    EXPECT_EQ(tessor::testing::PathExists(cacheHome / "records"), c.cacheKept);
  }
  // A setting that cannot be read stops only the builds that need it.
  ProgramPolicy unreadable = TestPolicy(m_folder / "data/");
  // A folder stands in for the unreadable setting: it exists but cannot be read as a password
  // file. The build that falls back on it fails with 2, while the one given --password-file
  // succeeds because the setting is not needed.
  unreadable.defaultPasswordFile = m_folder.Path();
  EXPECT_EQ(BuildWith(unreadable, {}).status, 2);
  EXPECT_EQ(BuildWith(unreadable, {"--password-file", m_folder / "other"}).status, 0);
}

// --autosave writes where main() says: into a folder it was given, which must be there, or into
// a per-user folder, made with its parents on the first autosave.
TEST_F(BuildCommandTest, AutosaveWritesIntoTheDataFolderItIsGiven) {
  std::filesystem::create_directory(m_folder / "data");
  const std::string perUser = m_folder / "share/tessor-pak-editor/data/";
  // The autosaved project takes the package's base name, not the project's: list.tpk built to
  // p.tedf is saved as p.tpk. A plain DataFolder is used as it stands, while MadeOnNeed creates
  // the path, here three levels below the temporary folder.
  const struct {
    const char* name;
    DataFolder folder;
    std::string written;  // empty: the autosave fails
  } cases[] = {
      {"existing folder", DataFolder(m_folder / "data/"), m_folder / "data/p.tpk"},
      {"per-user folder, made", DataFolder::MadeOnNeed(perUser), perUser + "p.tpk"},
      {"missing folder, never made", DataFolder(m_folder / "gone/"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int status = BuildCommand(in, TestPolicy(c.folder), Terminals{}, [] {
                         return 0;
                       }).Execute({Project(), "-o", Package(), "--autosave"}, out, err);
    if (c.written.empty()) {
      EXPECT_EQ(status, 2);
      EXPECT_NE(out.str().find("EFCreateError"), std::string::npos) << out.str();
      // A failed autosave must not have created the folder on the way, or the next run would
      // quietly succeed in a place nobody set up.
      EXPECT_FALSE(tessor::testing::PathExists(m_folder / "gone"));
    } else {
      EXPECT_EQ(status, 0) << out.str() << err.str();
      EXPECT_EQ(ReadFileBytes(c.written), ReadFileBytes(Project()));
    }
  }
  // The per-user folder is made for its owner alone, mode 0700. The equality also fails if group
  // or others get any permission.
  EXPECT_EQ(std::filesystem::status(m_folder / "share/tessor-pak-editor").permissions(),
            std::filesystem::perms::owner_all);
}

// "Stream write error" alone does not say which file or why: once the package is written, only
// the autosave writes, and standard error names its project file and the full disk.
TEST_F(BuildCommandTest, AFailedAutosaveNamesItsProjectFile) {
  std::filesystem::create_directory(m_folder / "data");
  const std::string saved = m_folder / "data/p.tpk";
  // Linux's /dev/full can be opened for writing but fails each write with ENOSPC. Through the
  // link, the autosave gets past opening its file and fails only while writing, which is the path
  // that yields EWriteError instead of EFCreateError.
  std::filesystem::create_symlink("/dev/full", saved);
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  const int status = BuildCommand(in, TestPolicy(DataFolder(m_folder / "data/")), Terminals{}, [] {
                       return 0;
                     }).Execute({Project(), "-o", Package(), "--autosave"}, out, err);
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.str().find("EWriteError"), std::string::npos) << out.str();
  EXPECT_NE(err.str().find(saved + ": "), std::string::npos) << err.str();
  // The two streams say different things: the report on standard output keeps the fixed sentence
  // without a path, and standard error adds the file name and the system's reason.
  EXPECT_NE(out.str().find(FailureLine("EWriteError", "Stream write error") + "\n"),
            std::string::npos)
      << out.str();
  EXPECT_NE(err.str().find(saved + ": Stream write error: No space left on device\n"),
            std::string::npos)
      << err.str();
}

// A damaged record cache makes a rebuild a full one: standard error says so once, as it does for
// a cache that cannot be written, and the exit status and report stay those of the build.
TEST_F(BuildCommandTest, ACacheThatCannotBeReadIsAWarningOnce) {
  ASSERT_EQ(Build({}).status, 0);
  // The cache file is found from the package path, so a second build to the same output looks for
  // the same file. The check that it exists matters: otherwise the write below could create a file
  // that no build reads, and the test would damage nothing.
  const std::string cacheFile =
      tessor::CacheFolder(tessor::testing::TestCacheHome() + "/tessor").FileFor(Package());
  ASSERT_TRUE(tessor::testing::PathExists(cacheFile));
  WriteFileBytes(cacheFile, "not a record cache");
  const CommandRun run = Build({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "#> errors: 0 | warnings: 0\n");
  // Comparing the whole text, rather than searching in it, is what proves that the warning comes
  // once and that nothing else is said.
  EXPECT_EQ(run.err,
            "tessor-pak build: warning: record cache not read, this build compresses "
            "every file: The record cache \"" +
                cacheFile + "\" is damaged\n");
  // The build wrote a good cache in its place: the next one is quiet.
  EXPECT_EQ(Build({}).err, "");
}

TEST(ArgumentParserTest, ParsesTheUsualForms) {
  // Each option is given as its long name, its short letter or 0 for none, and whether it takes a
  // value.
  ArgumentParser parser({{"output", 'o', true}, {"force", 0, false}, {"seed", 0, true}});
  // After the bare -- everything is an operand, even a word that starts with dashes, and the --
  // itself is dropped. A single dash is an operand as well.
  parser.Parse({"in", "-oout", "--seed=5", "--force", "--", "--not-an-option", "-"});
  EXPECT_EQ(parser.Value("output"), "out");
  EXPECT_EQ(parser.Value("seed"), "5");
  EXPECT_TRUE(parser.Has("force"));
  EXPECT_EQ(parser.Operands(), (std::vector<std::string>{"in", "--not-an-option", "-"}));

  ArgumentParser separate({{"output", 'o', true}});
  // An option that takes a value takes the next word whatever it looks like, so --odd-name becomes
  // the output here instead of an unknown option.
  separate.Parse({"-o", "--odd-name", "-"});
  EXPECT_EQ(separate.Value("output"), "--odd-name");
  EXPECT_EQ(separate.Operands(), std::vector<std::string>{"-"});
}

TEST(ArgumentParserTest, RejectsWhatIsNotAValidCommandLine) {
  // In order: unknown long and short names, a value for an option that takes none, an unknown
  // letter behind a known one, a value left out in both forms, and an option given twice.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"}, {"-x"}, {"--force=yes"}, {"-fq"}, {"--output"}, {"-o"}, {"--force", "--force"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front());
    // A new parser for each row, because a parser keeps what it has read and an earlier row could
    // otherwise make a later one count as a repeat.
    ArgumentParser parser({{"output", 'o', true}, {"force", 'f', false}});
    EXPECT_THROW(parser.Parse(args), UsageError);
  }
}

TEST(JsonTextTest, EscapesWhatJsonNeedsAndInvalidUtf8ByteByByte) {
  struct Case {
    std::string bytes;
    std::string json;
    bool utf8;
  };
  const Case cases[] = {
      {"plain/path.txt", "\"plain/path.txt\"", true},
      {"quote\" back\\", "\"quote\\\" back\\\\\"", true},
      {"tab\tnl\ncr\r", "\"tab\\tnl\\ncr\\r\"", true},
      {std::string("nul\0bel\x07", 8), "\"nul\\u0000bel\\u0007\"", true},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"",
       true},
      {"\xff\xfe", "\"\\u00ff\\u00fe\"", false},
      {"cut \xc3", "\"cut \\u00c3\"", false},
      {"overlong \xc0\xaf", "\"overlong \\u00c0\\u00af\"", false},
      {"surrogate \xed\xa0\x80", "\"surrogate \\u00ed\\u00a0\\u0080\"", false},
      {"too high \xf4\x90\x80\x80", "\"too high \\u00f4\\u0090\\u0080\\u0080\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(JsonString(c.bytes), c.json);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8);
  }
}

TEST(TerminalTextTest, EscapesControlBytesAsLsDoes) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  // Bytes without a short escape become three octal digits: 0x9b is 2*64 + 3*8 + 3, so \233. A
  // backslash is doubled, which keeps the typed text \033 distinct from a real ESC. U+009B is
  // valid UTF-8 but is escaped byte by byte, as terminals may obey it as CSI; U+00A0, the first
  // character after that range, stays. The literals are split after \x9b because the hex escape
  // would otherwise swallow the digits 31.
  const Case cases[] = {
      {"plain/path name.txt", "plain/path name.txt"},
      {"red\x1b[31mtext", "red\\033[31mtext"},
      {"over\rwrite", "over\\rwrite"},
      {"bell\a", "bell\\a"},
      {"\b\t\n\v\f", "\\b\\t\\n\\v\\f"},
      {std::string("nul\0end", 7), "nul\\000end"},
      {"\x01\x1f\x7f", "\\001\\037\\177"},
      {"back\\slash", "back\\\\slash"},
      {"\\033 is not ESC", "\\\\033 is not ESC"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},  // valid UTF-8 as it is
      {"bad \xff \x80 cut \xc3", "bad \\377 \\200 cut \\303"},
      {"lone CSI \x9b"
       "31m",
       "lone CSI \\233"
       "31m"},
      {"C1 CSI \xc2\x9b"
       "31m",
       "C1 CSI \\302\\233"
       "31m"},
      {"after C1 \xc2\xa0nbsp", "after C1 \xc2\xa0nbsp"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(EscapeForTerminal(c.bytes), c.shown);
    EXPECT_EQ(TextForOutput(c.bytes, true), c.shown);
    EXPECT_EQ(TextForOutput(c.bytes, false), c.bytes);
  }
}

// Names that a terminal would act on: a colour change, a title change ended by BEL, a backspace
// that lets the next character overwrite the one before. (A project line cannot hold a CR: it
// ends the line.)
class ControlCharacterPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(m_folder / "ok", "ok");
    WriteFileBytes(m_folder / "odd\x1b]0;title\a\t\\", "odd");
    WriteFileBytes(m_folder / "list.tpk",
                   m_folder / "ok\r\n" + m_folder / "odd\x1b]0;title\a\t\\\r\n");
    WriteFileBytes(m_folder / "missing.tpk",
                   m_folder / "ok\r\n" + m_folder / "gone\x1b[31m\bX\r\n");
    // The package the tests read is built here from list.tpk, with ok as record 0 and the oddly
    // named file as record 1. If this fails there is nothing to list, verify or extract, so the
    // assertion ends the setup. The second project names a file that does not exist, to bring its
    // name into a build report.
    ASSERT_EQ(Run({"build", m_folder / "list.tpk", "-o", Package()}, false).status, 0);
  }

  CommandRun Run(const std::vector<std::string>& args, bool outIsTerminal) {
    Terminals terminals;
    // Only standard output counts as a terminal here; tests about standard error set their own
    // flags and call RunOn.
    terminals.out = outIsTerminal;
    return RunOn(args, terminals);
  }

  CommandRun RunOn(const std::vector<std::string>& args, const Terminals& terminals) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CommandRun run;
    run.status = RunTessorPak(args, in, out, err, terminals, TestPolicy(m_folder / "data/"));
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  std::string Package() const { return m_folder / "p\x1b[2J.tedf"; }

  TemporaryFolder m_folder;
};

TEST_F(ControlCharacterPaths, EscapedOnATerminalExactOtherwise) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> raw;      // as the bytes stand in the paths
    std::vector<std::string> escaped;  // as a terminal must be shown them
  };
  const Case cases[] = {
      {"build report",
       {"build", m_folder / "missing.tpk", "-o", m_folder / "q.tedf"},
       {m_folder / "gone\x1b[31m\bX\n"},
       {m_folder / "gone\\033[31m\\bX\n"}},
      {"list",
       {"list", Package(), "--project", m_folder / "list.tpk"},
       {"package:         " + Package() + " (", "  " + m_folder / "odd\x1b]0;title\a\t\\\n"},
       {"package:         " + m_folder / "p\\033[2J.tedf (",
        "  " + m_folder / "odd\\033]0;title\\a\\t\\\\\n"}},
      {"verify",
       {"verify", Package(), "--project", m_folder / "list.tpk"},
       {"OK: " + Package() + ": 2 record(s)"},
       {"OK: " + m_folder / "p\\033[2J.tedf: 2 record(s)"}},
      {"extract",
       {"extract", Package(), "-d", m_folder / "out\x1b[5m", "--force", "-v"},
       {m_folder / "out\x1b[5m/00000.bin\n", m_folder / "out\x1b[5m/00001.bin\n"},
       {m_folder / "out\\033[5m/00000.bin\n", m_folder / "out\\033[5m/00001.bin\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same arguments run twice, first piped and then on a terminal, so a command that writes
    // files meets its own earlier output. That is why the extract row carries --force.
    const CommandRun piped = Run(c.args, false);
    for (const std::string& text : c.raw) {
      EXPECT_NE(piped.out.find(text), std::string::npos) << piped.out;
    }
    const CommandRun shown = Run(c.args, true);
    // The status is compared with the piped run and not with 0: showing text on a terminal may
    // change how names look, not how the command ends.
    EXPECT_EQ(shown.status, piped.status);
    for (const std::string& text : c.escaped) {
      EXPECT_NE(shown.out.find(text), std::string::npos) << shown.out;
    }
    for (const char byte : shown.out) {
      // The cast matters where char is signed: bytes of 0x80 and above would be negative there and
      // fail the comparison with 0x20, although they are allowed here.
      EXPECT_TRUE(byte == '\n' || (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7f))
          << "control byte " << static_cast<int>(byte) << " reached the terminal";
    }
  }
}

TEST_F(ControlCharacterPaths, JsonGivesThePackageNameInHexWhenItIsNotUtf8) {
  struct Case {
    std::string package;
    bool hex;
  };
  const Case cases[] = {
      {Package(), false},  // control bytes are valid UTF-8; JSON escapes them itself
      {m_folder / "caf\xc3\xa9.tedf", false},
      {m_folder / "latin1 caf\xe9.tedf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(HexOf(c.package));
    // The first row is the package SetUp already built, and copying a file onto itself would
    // throw.
    if (c.package != Package()) {
      std::filesystem::copy_file(Package(), c.package);
    }
    for (const bool terminal : {false, true}) {
      const CommandRun run = Run({"list", c.package, "--json"}, terminal);
      ASSERT_EQ(run.status, 0) << run.err;
      const std::string name = "  \"package\": " + JsonString(c.package) + ",\n";
      const std::string hex = "  \"packageHex\": \"" + HexOf(c.package) + "\",\n";
      // The search text joins the name to the key that must follow it directly: packageHex if the
      // name is not UTF-8, otherwise fileSize. An added or misplaced key between them fails the
      // test. Both terminal settings expect the same text, as the JSON escaping already leaves no
      // raw control byte.
      EXPECT_NE(run.out.find(name + (c.hex ? hex : "  \"fileSize\"")), std::string::npos)
          << run.out;
      EXPECT_EQ(run.out.find("packageHex") != std::string::npos, c.hex);
    }
  }
}

TEST(ExtractPathTest, OneSeparatorBetweenFolderAndName) {
  struct Case {
    std::string folder;
    std::string path;
  };
  // Repeated and trailing slashes shrink to one, and the root folder keeps its single slash
  // instead of losing it or gaining a second. The .. is left alone, since resolving it by text
  // could name another folder when a component is a symbolic link.
  const Case cases[] = {
      {"unpacked", "unpacked/00000.bin"},
      {"unpacked/", "unpacked/00000.bin"},
      {"unpacked//", "unpacked/00000.bin"},
      {"a//b///", "a/b/00000.bin"},
      {".", "./00000.bin"},
      {"./", "./00000.bin"},
      {"/", "/00000.bin"},
      {"//", "/00000.bin"},
      {"/tmp/x/../y", "/tmp/x/../y/00000.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(PathInFolder(c.folder, "00000.bin"), c.path);
  }
}

// The sentence a failed build says on standard error names files too: on a terminal their
// control characters are escaped as on standard output.
TEST_F(ControlCharacterPaths, TheSentenceOnStandardErrorIsEscapedOnATerminal) {
  const std::string fifo = m_folder / "fifo\x1b[31m";
  // A FIFO exists and has a name but is not a regular file. Opening one for reading normally waits
  // for a writer, so a build that did not refuse it could hang here instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  WriteFileBytes(m_folder / "fifo.tpk", fifo + "\r\n");
  const std::vector<std::string> args = {"build", m_folder / "fifo.tpk", "-o", m_folder / "q.tedf",
                                         "--quiet"};
  for (const bool terminal : {false, true}) {
    SCOPED_TRACE(terminal);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Terminals terminals;
    terminals.err = terminal;
    EXPECT_EQ(RunTessorPak(args, in, out, err, terminals, TestPolicy(m_folder / "data/")), 2);
    const std::string shown = terminal ? m_folder / "fifo\\033[31m" : fifo;
    EXPECT_EQ(err.str(), "tessor-pak build: failed: Cannot open file \"" + shown +
                             "\". Not a regular file; nothing written\n");
  }
}

TEST_F(ControlCharacterPaths, ExtractPrintsCleanPaths) {
  const std::string folder = m_folder / "unpacked";
  // The extra slashes typed after the folder must not show up in the printed paths, nor in the
  // refusal below.
  const CommandRun first = Run({"extract", Package(), "-d", folder + "//", "--verbose"}, false);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, folder + "/00000.bin\n" + folder + "/00001.bin\n");
  EXPECT_EQ(ReadFileBytes(folder + "/00001.bin"), "odd");
  const CommandRun again = Run({"extract", Package(), "-d", folder + "/"}, false);
  // The second extract has no --force and finds the first file in place, so it refuses with status
  // 2 and names that file.
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.err.rfind("tessor-pak extract: " + folder + "/00000.bin exists", 0), 0u)
      << again.err;
}

// As tar: the paths only with -v; without it a successful extract prints nothing at all.
TEST_F(ControlCharacterPaths, ExtractIsQuietUnlessVerbose) {
  const std::string folder = m_folder / "quiet";
  const std::string paths = folder + "/00000.bin\n" + folder + "/00001.bin\n";
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {"Quiet", {}, ""},
      {"Short", {"-v"}, paths},
      {"Long", {"--verbose"}, paths},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All the rows extract into one folder, so --force is needed from the second on. The file's
    // content is checked each time to show that a silent run still did its work.
    std::vector<std::string> args = {"extract", Package(), "-d", folder, "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CommandRun run = Run(args, false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFileBytes(folder + "/00001.bin"), "odd");
  }
}

// What goes to standard error names files and repeats arguments too: on a terminal a name
// holding an escape sequence, a line break or bytes that are not UTF-8 is escaped there as on
// standard output, so every message stays one line and the terminal acts on nothing in it.
TEST_F(ControlCharacterPaths, StandardErrorIsEscapedOnATerminalExactOtherwise) {
  // One name with three troubles: an escape sequence, a line break that would split the message,
  // and 0xff, which no UTF-8 text contains. Nothing by this name exists, so each row fails and has
  // to repeat it in its message.
  const std::string odd = "odd\x1b[31m\nname\xff";
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"build output in a missing folder",
       {"build", m_folder / "list.tpk", "-o", m_folder / odd + "/p.tedf", "--quiet"}},
      {"build output that is the project", {"build", m_folder / odd, "-o", m_folder / odd}},
      {"list", {"list", m_folder / odd}},
      {"verify", {"verify", m_folder / odd}},
      {"extract", {"extract", m_folder / odd, "-d", m_folder / "x"}},
      {"usage", {"build", m_folder / "list.tpk", "-o", Package(), "--seed", odd}},
      {"unknown command", {odd}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun piped = RunOn(c.args, Terminals{});
    EXPECT_NE(piped.err.find(odd), std::string::npos) << piped.err;
    Terminals terminal;
    terminal.err = true;
    const CommandRun shown = RunOn(c.args, terminal);
    EXPECT_EQ(shown.status, piped.status);
    EXPECT_NE(shown.err.find(EscapeForTerminal(odd)), std::string::npos) << shown.err;
    // One line fewer: the name's line break no longer ends one.
    EXPECT_EQ(std::count(shown.err.begin(), shown.err.end(), '\n'),
              std::count(piped.err.begin(), piped.err.end(), '\n') - 1)
        << shown.err;
    // The raw 0xff would make this false; once written as \377 the whole message is valid UTF-8.
    // The loop below then checks for control bytes, which this test alone would accept.
    EXPECT_TRUE(tessor::IsValidUtf8(shown.err)) << shown.err;
    for (const char byte : shown.err) {
      EXPECT_TRUE(byte == '\n' || (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7f))
          << "control byte " << static_cast<int>(byte) << " reached the terminal";
    }
  }
}

}  // namespace
}  // namespace tessor::cli
