/*
 * Checks where the program keeps its data and when that folder is created. Pure path functions
 * come first, tested on strings alone: the folder beside the program, the autosave file inside it
 * and the per-user folder. ResolveDataFolder then chooses between the two folders by looking at
 * the disk, without creating anything. Creation is left to MakeReady, which acts only on a folder
 * marked as made on need.
 */
#include "project/policy/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/base/Errors.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::PathExists;
using testing::ReadFileBytes;
using testing::TemporaryFolder;
using testing::WriteFileBytes;

// Shared by the program path and autosave tables, so the meaning of input depends on the suite: a
// program path in one, an output file in the other.
struct PathCase {
  const char* name;
  std::string input;
  std::string expected;
};

void PrintTo(const PathCase& row, std::ostream* out) {
  *out << row.name;
}

// Used by both suites to name their tests, so row names must be unique within a suite and hold
// only letters, digits or underscores.
std::string RowName(const ::testing::TestParamInfo<PathCase>& info) {
  return info.param.name;
}

class DataFolderPathForTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(DataFolderPathForTest, DataBesideTheProgram) {
  EXPECT_EQ(DataFolderPathFor(GetParam().input), GetParam().expected);
}

// The result is the folder part of the path followed by /data/, and slashes are not collapsed: the
// folder of a program at the root is "/", which gives "//data/". A bare program name has an empty
// folder part and gives "/data/". Backslash and colon are ordinary name characters here.
INSTANTIATE_TEST_SUITE_P(
    Posix, DataFolderPathForTest,
    ::testing::Values(PathCase{"InFolder", "/opt/t/tessor-pak-editor", "/opt/t/data/"},
                      PathCase{"AtRoot", "/tessor-pak-editor", "//data/"},
                      PathCase{"DoubledSeparator", "/opt//tessor-pak-editor", "/opt///data/"},
                      PathCase{"NoSeparator", "tessor-pak-editor", "/data/"},
                      PathCase{"BackslashAndColonAreNames", "/opt/a:b\\c/editor",
                               "/opt/a:b\\c/data/"},
                      PathCase{"ColonAtEndOfFolder", "/opt/c:/editor", "/opt/c:/data/"}),
    RowName);

class AutosavePathForTest : public ::testing::TestWithParam<PathCase> {};

// The folder of the output file is dropped and only its base name is used, so /out/level1.tedf and
// level1.tedf share one autosave path.
TEST_P(AutosavePathForTest, BaseNameInDataFolder) {
  EXPECT_EQ(AutosavePathFor(GetParam().input, DataFolderPathFor("/opt/t/tessor-pak-editor")),
            GetParam().expected);
}

// Only the text from the last dot of the base name is replaced: my.level.tedf keeps "my.level",
// and the dot in /out.old is not taken for an extension. A name that is nothing but an extension
// becomes .tpk.
INSTANTIATE_TEST_SUITE_P(
    Posix, AutosavePathForTest,
    ::testing::Values(PathCase{"Extension", "/out/level1.tedf", "/opt/t/data/level1.tpk"},
                      PathCase{"NoExtension", "/out/level1", "/opt/t/data/level1.tpk"},
                      PathCase{"TwoDots", "/out/my.level.tedf", "/opt/t/data/my.level.tpk"},
                      PathCase{"DotInFolder", "/out.old/level1", "/opt/t/data/level1.tpk"},
                      PathCase{"TrailingDot", "/out/level1.", "/opt/t/data/level1.tpk"},
                      PathCase{"OnlyExtension", "/out/.tedf", "/opt/t/data/.tpk"},
                      PathCase{"BackslashAndColonAreNames", "/out/a:b\\c.tedf",
                               "/opt/t/data/a:b\\c.tpk"},
                      PathCase{"Relative", "level1.tedf", "/opt/t/data/level1.tpk"}),
    RowName);

// An empty or relative XDG_DATA_HOME counts as unset and falls back to the home folder. A relative
// home is no use either, and with neither there is no path at all.
TEST(UserDataFolderPathTest, FollowsTheBaseDirectoryConvention) {
  const struct {
    const char* xdgDataHome;
    const char* home;
    std::optional<std::string> expected;
  } cases[] = {
      {"/x/share", "/home/u", "/x/share/tessor-pak-editor/data/"},
      {nullptr, "/home/u", "/home/u/.local/share/tessor-pak-editor/data/"},
      {"", "/home/u", "/home/u/.local/share/tessor-pak-editor/data/"},
      {"relative/share", "/home/u", "/home/u/.local/share/tessor-pak-editor/data/"},
      {nullptr, nullptr, std::nullopt},
      {"relative", "also/relative", std::nullopt},
  };
  for (const auto& c : cases) {
    // The null checks are needed because building a std::string from a null pointer is undefined.
    SCOPED_TRACE(std::string(c.xdgDataHome ? c.xdgDataHome : "(unset)") + " | " +
                 (c.home ? c.home : "(unset)"));
    EXPECT_EQ(UserDataFolderPath(c.xdgDataHome, c.home), c.expected);
  }
}

// Each row lays out a program folder in a temporary folder and says which folder the rule picks.
TEST(ResolveDataFolderTest, BesideTheProgramWhenThereElseThePerUserFolder) {
  // What stands at the name data beside the program before the choice is made.
  enum class Beside { kNothing, kFolder, kFile, kLinkToFolder };
  const struct {
    const char* name;
    Beside beside;
    // When false, no program path is passed, so the folder beside it goes unused even though the
    // row creates it.
    bool programKnown;
    bool homeKnown;
    const char* expected;  // "beside" or "user"
    bool madeOnNeed;
  } cases[] = {
      {"build tree or portable copy", Beside::kFolder, true, true, "beside", false},
      {"link to a folder", Beside::kLinkToFolder, true, true, "beside", false},
      {"system-wide install", Beside::kNothing, true, true, "user", true},
      {"a file named data", Beside::kFile, true, true, "user", true},
      {"program unknown", Beside::kFolder, false, true, "user", true},
      {"no home either", Beside::kNothing, true, false, "beside", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each row, so nothing laid out by one row can sway the next.
    TemporaryFolder folder;
    std::filesystem::create_directories(folder / "bin");
    std::filesystem::create_directories(folder / "elsewhere");
    switch (c.beside) {
      case Beside::kNothing:
        break;
      case Beside::kFolder:
        std::filesystem::create_directory(folder / "bin/data");
        break;
      case Beside::kFile:
        // A plain file of that name must not count as a data folder.
        WriteFileBytes(folder / "bin/data", "");
        break;
      case Beside::kLinkToFolder:
        std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "bin/data");
        break;
    }
    // Only named, never created, so the check at the end of the loop can tell whether choosing
    // made anything.
    const std::string home = folder / "home";
    // The XDG value is passed as null, so the per-user path depends on the home folder alone.
    const DataFolder chosen = ResolveDataFolder(
        c.programKnown ? std::optional<std::string>(folder / "bin/editor") : std::nullopt, nullptr,
        c.homeKnown ? home.c_str() : nullptr);
    const std::string expected = std::string(c.expected) == "beside"
                                     ? folder / "bin/data/"
                                     : home + "/.local/share/tessor-pak-editor/data/";
    EXPECT_EQ(chosen.Path(), expected);
    // With no home the folder beside the program is chosen although it is missing, and it is not
    // marked as made on need, so it will not be created later.
    EXPECT_EQ(chosen.IsMadeOnNeed(), c.madeOnNeed);
    // Choosing makes nothing; only a need does.
    EXPECT_FALSE(PathExists(home));
  }
}

TEST(DataFolderTest, OnlyAPerUserFolderIsMadeWithItsParentsAndPrivate) {
  TemporaryFolder folder;
  const DataFolder never(folder / "never/data/");
  // On a folder not marked as made on need this returns without an error, even though the folder
  // is missing.
  never.MakeReady();
  EXPECT_FALSE(PathExists(folder / "never"));

  const DataFolder perUser = DataFolder::MadeOnNeed(folder / "share/tessor-pak-editor/data/");
  perUser.MakeReady();
  for (const char* made : {"share", "share/tessor-pak-editor", "share/tessor-pak-editor/data"}) {
    SCOPED_TRACE(made);
    EXPECT_TRUE(std::filesystem::is_directory(folder / made));
    // Exactly 0700, for the parents created on the way as well as for the last folder.
    EXPECT_EQ(std::filesystem::status(folder / made).permissions(),
              std::filesystem::perms::owner_all);
  }
  // Again, with the folder there and a file in it: nothing changes.
  WriteFileBytes(folder / "share/tessor-pak-editor/data/kept.tpk", "kept");
  perUser.MakeReady();
  EXPECT_EQ(ReadFileBytes(folder / "share/tessor-pak-editor/data/kept.tpk"), "kept");

  WriteFileBytes(folder / "file", "");
  // The parent is a regular file, so the system refuses to create a folder below it.
  const DataFolder blocked = DataFolder::MadeOnNeed(folder / "file/data/");
  try {
    blocked.MakeReady();
    FAIL() << "no error";
  } catch (const EFCreateError& error) {
    // The message names the folder without its trailing slash and ends with the system's own
    // reason.
    EXPECT_EQ(error.Message(),
              "Cannot create file \"" + (folder / "file/data") + "\". Not a directory");
  }
}

}  // namespace
}  // namespace tessor
