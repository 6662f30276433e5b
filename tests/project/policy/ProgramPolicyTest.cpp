/*
 * Checks how ResolveProgramPolicy turns a ProgramEnvironment into folders, a worker count and a
 * password file. Most tests fill the environment by hand, with pointers into strings that the test
 * keeps alive, then compare the resolved fields. The password test goes on to read through
 * DefaultPassword, and the last test resolves without an argument, so it meets the real process.
 */
#include "project/policy/ProgramPolicy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/base/Errors.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::PathExists;
using testing::TemporaryFolder;
using testing::WriteFileBytes;

// Each variable has a value of its own, so a setting taken from the wrong one shows.
TEST(ProgramPolicyTest, EachSettingComesFromItsOwnPartOfTheEnvironment) {
  TemporaryFolder folder;
  // Only the portable copy has a data folder beside its program, and that folder wins even with
  // every variable set. The installed program gets one beside it only when neither HOME nor the
  // XDG variables are there.
  std::filesystem::create_directories(folder / "portable/data");
  std::filesystem::create_directories(folder / "installed");
  // These four are only names: none is created, which the check after the cases relies on.
  const std::string home = folder / "home";
  const std::string data = folder / "xdg-data";
  const std::string cache = folder / "xdg-cache";
  const std::string config = folder / "xdg-config";
  const struct {
    const char* name;
    std::optional<std::string> program;
    bool homeSet;
    bool xdgSet;
    unsigned cores;
    DataFolder dataFolder;
    unsigned workers;
    std::optional<std::string> recordCacheFolder;
    std::optional<std::string> defaultPasswordFile;
  } cases[] = {
      {"installed, every variable set", folder / "installed/tessor-pak", true, true, 8,
       DataFolder::MadeOnNeed(data + "/tessor-pak-editor/data/"), 8, cache + "/tessor",
       config + "/tessor/default-password"},
      {"installed, only HOME", folder / "installed/tessor-pak", true, false, 2,
       DataFolder::MadeOnNeed(home + "/.local/share/tessor-pak-editor/data/"), 2,
       home + "/.cache/tessor", home + "/.config/tessor/default-password"},
      {"portable copy", folder / "portable/tessor-pak", true, true, 3,
       DataFolder(folder / "portable/data/"), 3, cache + "/tessor",
       config + "/tessor/default-password"},
      {"cores unknown, no HOME", folder / "installed/tessor-pak", false, false, 0,
       DataFolder(folder / "installed/data/"), 1, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramEnvironment environment;
    environment.programPath = c.program;
    // A null pointer stands for an unset variable. The set ones point into the strings above,
    // which outlive the environment.
    environment.home = c.homeSet ? home.c_str() : nullptr;
    environment.xdgDataHome = c.xdgSet ? data.c_str() : nullptr;
    environment.xdgCacheHome = c.xdgSet ? cache.c_str() : nullptr;
    environment.xdgConfigHome = c.xdgSet ? config.c_str() : nullptr;
    environment.cores = c.cores;

    const ProgramPolicy policy = ResolveProgramPolicy(environment);

    EXPECT_EQ(policy.dataFolder, c.dataFolder);
    // Zero cores means the number is unknown, and still gives one worker.
    EXPECT_EQ(policy.workers, c.workers);
    EXPECT_EQ(policy.recordCacheFolder, c.recordCacheFolder);
    EXPECT_EQ(policy.defaultPasswordFile, c.defaultPasswordFile);
  }
  // Deciding makes nothing; only a need does.
  for (const std::string& made : {home, data, cache, config}) {
    EXPECT_FALSE(PathExists(made)) << made;
  }
}

TEST(ProgramPolicyTest, TheDefaultPasswordIsReadFromTheSettingFileItNames) {
  TemporaryFolder folder;
  ::mkdir((folder / "tessor").c_str(), 0700);
  // The line end belongs to the file, not to the password, so the expected value lacks it.
  WriteFileBytes(folder / "tessor/default-password", "from the setting\n");
  ProgramEnvironment environment;
  environment.xdgConfigHome = folder.Path().c_str();
  const ProgramPolicy policy = ResolveProgramPolicy(environment);
  EXPECT_EQ(policy.DefaultPassword(), "from the setting");

  // No file named and a named file that is missing both give an empty password. Something that is
  // there but cannot be read as a file, here a folder, throws instead, so a broken setting does
  // not pass for an unset one.
  ProgramPolicy unset(DataFolder(folder / "data/"));
  EXPECT_EQ(unset.DefaultPassword(), "");
  unset.defaultPasswordFile = folder / "tessor/none";
  EXPECT_EQ(unset.DefaultPassword(), "");
  unset.defaultPasswordFile = folder / "tessor";
  EXPECT_THROW(unset.DefaultPassword(), EFOpenError);
}

TEST(ProgramPolicyTest, TheSpareFolderIsAnAbsoluteTmpdirElseTmp) {
  const struct {
    const char* tmpdir;
    std::string spareFolder;
  } cases[] = {
      {"/var/tmp/u", "/var/tmp/u"}, {nullptr, "/tmp"}, {"", "/tmp"}, {"relative/tmp", "/tmp"}};
  for (const auto& c : cases) {
    // The trace needs a real string, so the null case gets a text of its own.
    SCOPED_TRACE(c.tmpdir ? c.tmpdir : "(unset)");
    ProgramEnvironment environment;
    environment.tmpdir = c.tmpdir;
    EXPECT_EQ(ResolveProgramPolicy(environment).spareFolder, c.spareFolder);
  }
}

TEST(ProgramPolicyTest, ThisProcessFindsTheDataFolderBesideItsProgram) {
  // The build lays out this test's own executable folder; /proc/self/exe names it resolved.
  const std::string expected =
      std::filesystem::canonical(TESSOR_PROJECT_TEST_BINARY_DIR).string() + "/data/";
  const ProgramPolicy policy = ResolveProgramPolicy();
  EXPECT_EQ(policy.dataFolder, DataFolder(expected));
  // The count depends on the machine, so only its lower limit can be checked.
  EXPECT_GE(policy.workers, 1u);
}

}  // namespace
}  // namespace tessor
