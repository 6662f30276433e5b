/*
 * Checks where the data folder lies for a given program path, and which project file in it belongs
 * to a given package path. Both rules are plain text work on a PathSyntax, so the Windows and
 * POSIX tables run on any platform. The autosave tests first derive the data folder with
 * DataFolderPathFor and pass it on to AutosavePathFor, as the two are meant to be chained. A last
 * test tries the variants without a syntax argument against the real folder of the running test.
 */
#include "project/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tessor {
namespace {

struct PathCase {
  const char* name;
  // Points to one of the two syntax constants, so the rows own nothing and copy cheaply.
  const PathSyntax* syntax;
  // The program's path in the data folder tables, the package's path in the autosave tables.
  std::string input;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const PathCase& row, std::ostream* out) {
  *out << row.name;
}

// Becomes part of the test's name, so row names must be unique within a table and hold just
// letters, digits and underscores.
std::string RowName(const ::testing::TestParamInfo<PathCase>& info) {
  return info.param.name;
}

class DataFolderPathForTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(DataFolderPathForTest, DataBesideTheProgram) {
  EXPECT_EQ(DataFolderPathFor(GetParam().input, *GetParam().syntax), GetParam().expected);
}

// The file name is cut off together with the separator before it, then "\data\" is added. The
// separator stays when it follows a drive colon, follows another separator or starts the path,
// which is why "C:\editor.exe" gives "C:\" + "\data\" with a doubled separator. A path without any
// folder gives "\data\".
INSTANTIATE_TEST_SUITE_P(
    Windows, DataFolderPathForTest,
    ::testing::Values(
        PathCase{"InFolder", &kWindowsPathSyntax, "C:\\Tools\\Packer\\editor.exe",
                 "C:\\Tools\\Packer\\data\\"},
        PathCase{"AtDriveRoot", &kWindowsPathSyntax, "C:\\editor.exe", "C:\\\\data\\"},
        PathCase{"DriveWithoutFolder", &kWindowsPathSyntax, "C:editor.exe", "C:\\data\\"},
        PathCase{"LeadingSeparator", &kWindowsPathSyntax, "\\editor.exe", "\\\\data\\"},
        PathCase{"DoubledSeparator", &kWindowsPathSyntax, "C:\\Tools\\\\editor.exe",
                 "C:\\Tools\\\\\\data\\"},
        PathCase{"NoSeparator", &kWindowsPathSyntax, "editor.exe", "\\data\\"},
        PathCase{"SlashIsAName", &kWindowsPathSyntax, "C:\\a/b\\editor.exe", "C:\\a/b\\data\\"}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    Posix, DataFolderPathForTest,
    ::testing::Values(
        PathCase{"InFolder", &kPosixPathSyntax, "/opt/t/tessor-pak-editor", "/opt/t/data/"},
        PathCase{"AtRoot", &kPosixPathSyntax, "/tessor-pak-editor", "//data/"},
        PathCase{"DoubledSeparator", &kPosixPathSyntax, "/opt//tessor-pak-editor", "/opt///data/"},
        PathCase{"NoSeparator", &kPosixPathSyntax, "tessor-pak-editor", "/data/"},
        PathCase{"BackslashAndColonAreNames", &kPosixPathSyntax, "/opt/a:b\\c/editor",
                 "/opt/a:b\\c/data/"},
        PathCase{"ColonAtEndOfFolder", &kPosixPathSyntax, "/opt/c:/editor", "/opt/c:/data/"}),
    RowName);

// A type of its own, since the same kind of row is run through another function here.
class AutosavePathForTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(AutosavePathForTest, BaseNameInDataFolder) {
  const PathSyntax& syntax = *GetParam().syntax;
  // The program path must fit the syntax under test, or the data folder would be cut at the wrong
  // place.
  const std::string program =
      syntax.folderSeparator == '\\' ? "C:\\Tools\\Packer\\editor.exe" : "/opt/t/tessor-pak-editor";
  EXPECT_EQ(AutosavePathFor(GetParam().input, DataFolderPathFor(program, syntax), syntax),
            GetParam().expected);
}

// The extension starts at the last dot of the file name, not of the whole path: in
// "D:\out.old\level1" the dot belongs to the folder, so "level1" is kept whole. A name that is all
// extension leaves an empty base, giving ".tpk". In "D:level1.tedf" the drive colon ends the
// folder part.
INSTANTIATE_TEST_SUITE_P(
    Windows, AutosavePathForTest,
    ::testing::Values(PathCase{"Extension", &kWindowsPathSyntax, "D:\\out\\level1.tedf",
                               "C:\\Tools\\Packer\\data\\level1.tpk"},
                      PathCase{"NoExtension", &kWindowsPathSyntax, "D:\\out\\level1",
                               "C:\\Tools\\Packer\\data\\level1.tpk"},
                      PathCase{"TwoDots", &kWindowsPathSyntax, "D:\\out\\my.level.tedf",
                               "C:\\Tools\\Packer\\data\\my.level.tpk"},
                      PathCase{"DotInFolder", &kWindowsPathSyntax, "D:\\out.old\\level1",
                               "C:\\Tools\\Packer\\data\\level1.tpk"},
                      PathCase{"TrailingDot", &kWindowsPathSyntax, "D:\\out\\level1.",
                               "C:\\Tools\\Packer\\data\\level1.tpk"},
                      PathCase{"OnlyExtension", &kWindowsPathSyntax, "D:\\out\\.tedf",
                               "C:\\Tools\\Packer\\data\\.tpk"},
                      PathCase{"AfterDrive", &kWindowsPathSyntax, "D:level1.tedf",
                               "C:\\Tools\\Packer\\data\\level1.tpk"},
                      PathCase{"NoFolder", &kWindowsPathSyntax, "level1.tedf",
                               "C:\\Tools\\Packer\\data\\level1.tpk"}),
    RowName);

// Backslash and colon are ordinary characters here, so "/out/a:b\c.tedf" keeps "a:b\c" as its base
// name, where the Windows syntax would cut it down to "c".
INSTANTIATE_TEST_SUITE_P(
    Posix, AutosavePathForTest,
    ::testing::Values(
        PathCase{"Extension", &kPosixPathSyntax, "/out/level1.tedf", "/opt/t/data/level1.tpk"},
        PathCase{"NoExtension", &kPosixPathSyntax, "/out/level1", "/opt/t/data/level1.tpk"},
        PathCase{"TwoDots", &kPosixPathSyntax, "/out/my.level.tedf", "/opt/t/data/my.level.tpk"},
        PathCase{"DotInFolder", &kPosixPathSyntax, "/out.old/level1", "/opt/t/data/level1.tpk"},
        PathCase{"TrailingDot", &kPosixPathSyntax, "/out/level1.", "/opt/t/data/level1.tpk"},
        PathCase{"OnlyExtension", &kPosixPathSyntax, "/out/.tedf", "/opt/t/data/.tpk"},
        PathCase{"BackslashAndColonAreNames", &kPosixPathSyntax, "/out/a:b\\c.tedf",
                 "/opt/t/data/a:b\\c.tpk"},
        PathCase{"Relative", &kPosixPathSyntax, "level1.tedf", "/opt/t/data/level1.tpk"}),
    RowName);

TEST(DataFolderPathTest, DataFolderBesideTheRunningTest) {
  // The build lays out this test's own executable folder; /proc/self/exe names it resolved.
  const std::string expected =
      std::filesystem::canonical(TESSOR_PROJECT_TEST_BINARY_DIR).string() + "/data/";
  EXPECT_EQ(DataFolderPath(), expected);
  // The package's own folder has no influence on the result; its base name alone is carried over.
  EXPECT_EQ(AutosavePath("/elsewhere/out.d/level1.tedf"), expected + "level1.tpk");
}

}  // namespace
}  // namespace tessor
