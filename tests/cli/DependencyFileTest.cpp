// --depfile: the words both make and ninja read back, and the file itself as real make and
// ninja use it.
#include "cli/DependencyFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Exception.h"
#include "tests/cli/ProgramRun.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::cli {
namespace {

using testing::ReadFileBytes;
using testing::TemporaryFolder;
using testing::WriteFileBytes;

TEST(DependencyWord, EscapesWhatMakeAndNinjaBothUnescape) {
  const struct {
    const char* path;
    const char* word;
  } cases[] = {
      {"assets/a.png", "assets/a.png"},
      {"/w/My Assets/a b.png", "/w/My\\ Assets/a\\ b.png"},
      {"hash#1.png", "hash\\#1.png"},
      {"cost$5.png", "cost$$5.png"},
      {"C:x.png", "C\\:x.png"},
      {"(v2)+{a},b@c!d-e_f~g.png", "(v2)+{a},b@c!d-e_f~g.png"},
      {"caf\xc3\xa9.png", "caf\xc3\xa9.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DependencyWord(c.path), std::optional<std::string>(c.word)) << c.path;
  }
}

TEST(DependencyWord, RefusesWhatOneOfThemCannotReadBack) {
  // Each would end ninja's word, or is a wildcard, pattern, assignment, order or archive
  // member to make, or a line break either reads as the end of the rule.
  for (const char* path :
       {"",    "a*b", "a?b", "a[1]", "a%b",  "a=b",  "a;b",  "a|b", "a'b",      "a\"b", "a&b",
        "a<b", "a^b", "a`b", "a\\b", "a\tb", "a\nb", "a\rb", "~/a", "lib(a.o)", "a:"}) {
    EXPECT_EQ(DependencyWord(path), std::nullopt) << path;
  }
}

TEST(DependencyFileText, OneRuleForThePackageAndAnEmptyRuleForEachFileOnce) {
  EXPECT_EQ(DependencyFileText("g.d", "out/game.tedf", {"game.tpk", "a b.png", "c.png", "a b.png"}),
            "out/game.tedf: \\\n game.tpk \\\n a\\ b.png \\\n c.png\n"
            "\ngame.tpk:\n\na\\ b.png:\n\nc.png:\n");
}

TEST(DependencyFileText, ANameNeitherToolCouldReadIsRefusedNamingIt) {
  try {
    DependencyFileText("g.d", "game.tedf", {"ok.png", "100%.png"});
    ADD_FAILURE() << "accepted 100%.png";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.ClassName(), "EFCreateError");
    EXPECT_NE(std::string(error.what()).find("\"100%.png\""), std::string::npos) << error.what();
  }
}

TEST(DependencyFileOption, ADependencyFileThatWouldReplaceAnInputIsRefusedAndNothingWritten) {
  const TemporaryFolder folder;
  WriteFileBytes(folder / "a.bin", "source");
  WriteFileBytes(folder / "secret.txt", "password");
  WriteFileBytes(folder / "game.tpk", "a.bin\r\n");
  const struct {
    std::string depfile;
    std::string told;
  } cases[] = {
      {folder / "game.tpk", "cannot write the dependency file to " + folder / "game.tpk" +
                                ": it is the project file; nothing written"},
      {folder / "secret.txt", "cannot write the dependency file to " + folder / "secret.txt" +
                                  ": it is the password file; nothing written"},
      {folder / "game.tedf", "cannot write the package to " + folder / "game.tedf" +
                                 ": it is the dependency file; nothing written"},
      {folder / "a.bin", "failed: Cannot create file \"" + folder / "a.bin" + "\". It is \"" +
                             folder / "a.bin" +
                             "\", which the package depends on; nothing written"},
      {folder / "no-such-folder/game.d", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depfile);
    const testing::ProgramResult run =
        testing::RunTessorPak({"build", folder / "game.tpk", "-o", folder / "game.tedf",
                               "--password-file", folder / "secret.txt", "--depfile", c.depfile});
    EXPECT_EQ(ReadFileBytes(folder / "a.bin"), "source");
    EXPECT_EQ(ReadFileBytes(folder / "secret.txt"), "password");
    EXPECT_EQ(ReadFileBytes(folder / "game.tpk"), "a.bin\r\n");
    if (c.told.empty()) {
      // Only the package's success lets its dependency file be written; that one fails then.
      EXPECT_EQ(run.status, 2);
      EXPECT_NE(run.err.find("package written; then failed: Cannot create file"), std::string::npos)
          << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tessor-pak build: " + c.told + "\n");
    EXPECT_FALSE(testing::PathExists(folder / "game.tedf"));
  }
}

struct ShellResult {
  int status = -1;
  std::string output;
};

// command run by sh in folder, its output and error output together.
ShellResult Shell(const std::string& folder, const std::string& command) {
  ShellResult result;
  FILE* pipe = ::popen(("cd '" + folder + "' && " + command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    return result;
  }
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    result.output.append(buffer, count);
  }
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool ToolMissing(const char* tool) {
  return Shell("/", std::string("command -v ") + tool + " >/dev/null").status != 0;
}

void SetAge(const std::string& path, int secondsAgo) {
  const struct timespec when { std::time(nullptr) - secondsAgo, 0 };
  const struct timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A project whose names need every escape, and a package built from it with --depfile by
// whichever tool the test drives; the command accepts exit status 1 (a missing file), written
// for make and ninja alike, which both read "$$" as "$".
class DependencyFileWithMakeAndNinja : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir((m_folder / "sub dir").c_str(), 0700), 0);
    for (const std::string& name : m_names) {
      WriteFileBytes(m_folder / name, "bytes of " + name);
    }
    std::string project;
    for (const std::string& name : m_names) {
      project += name + "\r\n";
    }
    WriteFileBytes(m_folder / "game.tpk", project);
  }

  std::string BuildCommand() const {
    return std::string(testing::TessorPakPath()) +
           " build game.tpk -o game.tedf --depfile game.d --quiet --seed 1 || test $$? -eq 1";
  }

  // Everything older than the package, which is older than now, so one file set to a later
  // time is the only change there is.
  void AgeEverything() {
    for (const std::string& name : m_names) {
      SetAge(m_folder / name, 100);
    }
    SetAge(m_folder / "game.tpk", 100);
    SetAge(m_folder / "game.tedf", 50);
  }

  TemporaryFolder m_folder;
  const std::vector<std::string> m_names = {"a b.png", "hash#1.png", "cost$5.png", "x:y.png",
                                            "sub dir/c d.png"};
};

TEST_F(DependencyFileWithMakeAndNinja, MakeRebuildsForOneTouchedFileOnlyAndSurvivesARemovedOne) {
  if (ToolMissing("make")) {
    GTEST_SKIP() << "make is not installed (bash scripts/install-deps.sh test)";
  }
  // The environment keeps the user's default password out, as every test run does.
  WriteFileBytes(m_folder / "Makefile", "export XDG_CONFIG_HOME := " + m_folder / "no-config" +
                                            "\n" + "game.tedf: game.tpk\n\t" + BuildCommand() +
                                            "\n-include game.d\n");
  ASSERT_EQ(Shell(m_folder.Path(), "make").status, 0);
  ASSERT_TRUE(testing::PathExists(m_folder / "game.d"));
  AgeEverything();
  EXPECT_EQ(Shell(m_folder.Path(), "make -q").status, 0) << "rebuilt with nothing touched";
  for (const std::string& name : m_names) {
    SCOPED_TRACE(name);
    SetAge(m_folder / name, 10);
    EXPECT_EQ(Shell(m_folder.Path(), "make -q").status, 1) << "not rebuilt after a touch";
    ASSERT_EQ(Shell(m_folder.Path(), "make").status, 0);
    AgeEverything();
  }
  ASSERT_EQ(std::remove((m_folder / "cost$5.png").c_str()), 0);
  const ShellResult afterRemoval = Shell(m_folder.Path(), "make");
  EXPECT_EQ(afterRemoval.status, 0) << afterRemoval.output;
  EXPECT_EQ(afterRemoval.output.find("No rule"), std::string::npos) << afterRemoval.output;
  EXPECT_NE(afterRemoval.output.find("tessor-pak build"), std::string::npos)
      << "the package was not built again without the removed file: " << afterRemoval.output;
}

TEST_F(DependencyFileWithMakeAndNinja, NinjaRebuildsForOneTouchedFileOnlyAndSurvivesARemovedOne) {
  if (ToolMissing("ninja")) {
    GTEST_SKIP() << "ninja is not installed (bash scripts/install-deps.sh test)";
  }
  WriteFileBytes(m_folder / "build.ninja",
                 "rule pak\n  command = env XDG_CONFIG_HOME=" + m_folder / "no-config" + " " +
                     BuildCommand() +
                     "\n  depfile = game.d\n  deps = gcc\nbuild game.tedf: pak game.tpk\n");
  const auto built = [this] {
    const ShellResult run = Shell(m_folder.Path(), "ninja");
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output.find("no work to do") == std::string::npos;
  };
  ASSERT_TRUE(built());
  // ninja kept every file the dependency file named, each unescaped to its real name.
  const ShellResult deps = Shell(m_folder.Path(), "ninja -t deps game.tedf");
  for (const std::string& name : m_names) {
    EXPECT_NE(deps.output.find("    " + name + "\n"), std::string::npos) << deps.output;
  }
  AgeEverything();
  EXPECT_FALSE(built()) << "rebuilt with nothing touched";
  for (const std::string& name : m_names) {
    SCOPED_TRACE(name);
    SetAge(m_folder / name, 10);
    EXPECT_TRUE(built()) << "not rebuilt after a touch";
    AgeEverything();
    EXPECT_FALSE(built());
  }
  ASSERT_EQ(std::remove((m_folder / "x:y.png").c_str()), 0);
  // A missing prerequisite keeps the package out of date, so it is built in when it comes.
  EXPECT_TRUE(built()) << "not rebuilt without the removed file";
}

}  // namespace
}  // namespace tessor::cli
