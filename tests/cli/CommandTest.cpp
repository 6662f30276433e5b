// The commands run in-process, where the test can stand in for the terminal and for Ctrl-C.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/BuildCommand.h"
#include "cli/JsonText.h"
#include "cli/UsageError.h"
#include "core/Md5.h"
#include "core/Utf8.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::cli {
namespace {

using tessor::testing::ReadFileBytes;
using tessor::testing::TemporaryFolder;
using tessor::testing::WriteFileBytes;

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
    WriteFileBytes(Project(), m_folder / "a\r\n" + m_folder / "b\r\n" + m_folder / "c\r\n");
  }

  CommandRun Build(
      std::vector<std::string> extra, bool terminal = false,
      std::function<int()> stopSignal = [] { return 0; }, std::string input = "") {
    std::vector<std::string> args = {Project(), "-o", Package()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CommandRun run;
    run.status = BuildCommand(in, terminal, std::move(stopSignal)).Execute(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  std::string Project() const { return m_folder / "list.tpk"; }
  std::string Package() const { return m_folder / "p.tedf"; }

  TemporaryFolder m_folder;
};

TEST_F(BuildCommandTest, AStopSignalAfterTheFirstItemKeepsThePreviousPackage) {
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
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(m_folder.Path())) {
      ++entries;
    }
    EXPECT_EQ(entries, 5u) << "a temporary file was left behind";
  }
}

TEST_F(BuildCommandTest, ProgressBarOnlyOnATerminalAndWithoutQuiet) {
  const CommandRun terminal = Build({}, true);
  EXPECT_EQ(terminal.status, 0);
  // The last drawing shows every file and the sum of their sizes, then the line is cleared.
  const std::size_t last = terminal.err.rfind("files 3/3  60 B of 60 B");
  ASSERT_NE(last, std::string::npos) << terminal.err;
  EXPECT_EQ(terminal.err.back(), '\r');
  EXPECT_EQ(terminal.err.find_first_not_of(" \r", terminal.err.find('\r', last + 1)),
            std::string::npos);
  EXPECT_EQ(terminal.out, "#> errors: 0 | warnings: 0\n");

  EXPECT_EQ(Build({"--quiet"}, true).err, "");
  EXPECT_EQ(Build({}, false).err, "");
}

TEST_F(BuildCommandTest, PasswordStdinTakesTheFirstLineWithoutItsEnd) {
  const CommandRun run = Build(
      {"--password-stdin", "--use-password", "--use-crypt"}, false, [] { return false; },
      "line one\r\nline two\n");
  ASSERT_EQ(run.status, 0);
  const auto package = tessor::testing::ReadTestPackage(ReadFileBytes(Package()));
  EXPECT_EQ(package.digest, Md5Of("line one"));
  EXPECT_EQ(package.passwordFlag, 0);
  EXPECT_EQ(package.cryptographyFlag, 0);
}

TEST(ArgumentParserTest, ParsesTheUsualForms) {
  ArgumentParser parser({{"output", 'o', true}, {"force", 0, false}, {"seed", 0, true}});
  parser.Parse({"in", "-oout", "--seed=5", "--force", "--", "--not-an-option", "-"});
  EXPECT_EQ(parser.Value("output"), "out");
  EXPECT_EQ(parser.Value("seed"), "5");
  EXPECT_TRUE(parser.Has("force"));
  EXPECT_EQ(parser.Operands(), (std::vector<std::string>{"in", "--not-an-option", "-"}));

  ArgumentParser separate({{"output", 'o', true}});
  separate.Parse({"-o", "--odd-name", "-"});
  EXPECT_EQ(separate.Value("output"), "--odd-name");
  EXPECT_EQ(separate.Operands(), std::vector<std::string>{"-"});
}

TEST(ArgumentParserTest, RejectsWhatIsNotAValidCommandLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"}, {"-x"}, {"--force=yes"}, {"-fq"}, {"--output"}, {"-o"}, {"--force", "--force"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front());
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

}  // namespace
}  // namespace tessor::cli
