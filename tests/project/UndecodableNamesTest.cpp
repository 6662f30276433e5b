/*
 * Covers names whose bytes are not valid UTF-8: first finding them in a real folder, then writing
 * them out as readable text. The folder test mixes valid and invalid names with a subfolder and
 * links, and the table test compares the escaped form of single names.
 */
#include "project/UndecodableNames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::TemporaryFolder;
using testing::WriteFileBytes;
using Names = std::vector<std::string>;

TEST(UndecodableFileNamesIn, FindsFilesOnlyByTheirBytesInByteOrder) {
  TemporaryFolder folder;
  for (const std::string name : {"plain.bin", "caf\xc3\xa9.bin", "b\xff.bin", "a\xe9.bin",
                                 "\xc0\xaf overlong", "cut \xe2\x82"}) {
    WriteFileBytes(folder / name, "x");
  }
  // A folder with an undecodable name must stay out of the result, while the two links below are
  // listed, even the one whose target does not exist.
  ASSERT_EQ(::mkdir((folder / "folder \xfe").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("b\xff.bin", (folder / "link \xfd").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (folder / "dangling \xfc").c_str()), 0);

  // The order is that of unsigned bytes: 0xC0 comes after every ASCII letter, where a signed
  // comparison would put it first.
  EXPECT_EQ(UndecodableFileNamesIn(folder.Path()),
            (Names{"a\xe9.bin", "b\xff.bin", "cut \xe2\x82", "dangling \xfc", "link \xfd",
                   "\xc0\xaf overlong"}));
  EXPECT_EQ(UndecodableFileNamesIn(folder.Path() + "/"), UndecodableFileNamesIn(folder.Path()));
  // A folder that is not there gives an empty list and no error.
  EXPECT_EQ(UndecodableFileNamesIn(folder / "missing"), Names{});
}

struct EscapeCase {
  const char* name;
  std::string bytes;
  std::string shown;
};

class EscapedUndecodableNameTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedUndecodableNameTest, ShowsEveryNameDistinctly) {
  EXPECT_EQ(EscapedUndecodableName(GetParam().bytes), GetParam().shown);
}

// Doubling the backslash keeps names apart: the typed characters \xff come out as \\xff, the
// single byte 0xFF as \xff. Each byte of a cut sequence is escaped on its own.
INSTANTIATE_TEST_SUITE_P(
    Names, EscapedUndecodableNameTest,
    ::testing::Values(EscapeCase{"Latin1Byte", "a\xe9.bin", "a\\xe9.bin"},
                      EscapeCase{"ValidCharactersKept", "caf\xc3\xa9 \xff", "caf\xc3\xa9 \\xff"},
                      EscapeCase{"CutSequence", "x\xe2\x82", "x\\xe2\\x82"},
                      EscapeCase{"BackslashDoubled", "a\\xff\xff", "a\\\\xff\\xff"},
                      EscapeCase{"Overlong", "\xc0\xaf", "\\xc0\\xaf"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tessor
