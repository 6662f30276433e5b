/*
 * Pins down how project text turns into a list of paths and back, byte for byte. One table of
 * texts with their expected paths drives three tests, so the whole-text decoder, the packed list
 * and the decoder that works in pieces must agree on each row. Encoding is checked on exact bytes,
 * and a round trip then joins both directions.
 */
#include "project/ProjectText.h"

#include "core/base/Errors.h"
#include "project/PackedPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessor {
namespace {

using Paths = std::vector<std::string>;

// The name becomes the suffix of the GoogleTest test name, so it must be unique in the table and
// hold only letters, digits or underscores.
struct DecodeCase {
  const char* name;
  std::string bytes;
  Paths paths;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecodeCase. A failing row is then reported by name and not as raw bytes.
void PrintTo(const DecodeCase& row, std::ostream* out) {
  *out << row.name;
}

class DecodeProjectTextTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeProjectTextTest, SplitsIntoPaths) {
  EXPECT_EQ(DecodeProjectText(GetParam().bytes), GetParam().paths);
}

// The packed list the command line builds from splits the text the same way.
TEST_P(DecodeProjectTextTest, PacksTheSamePaths) {
  const PackedPaths packed = PackedPaths::FromProjectText(GetParam().bytes);
  // An assertion that stops the test, because the loop below uses the packed count to index the
  // expected paths.
  ASSERT_EQ(packed.Count(), static_cast<std::int32_t>(GetParam().paths.size()));
  EXPECT_EQ(packed.Paths(), GetParam().paths);
  for (std::int32_t i = 0; i < packed.Count(); ++i) {
    EXPECT_EQ(packed.PathAt(i), GetParam().paths[static_cast<std::size_t>(i)]);
  }
}

TEST(PackedPathsTest, AnIndexOutsideTheListIsRefused) {
  const PackedPaths packed = PackedPaths::FromProjectText("a\r\nb\r\n");
  // Two paths have the indexes 0 and 1, so these are the nearest wrong values on either side.
  for (const std::int32_t index : {-1, 2}) {
    try {
      packed.PathAt(index);
      ADD_FAILURE() << index << " was not refused";
    } catch (const EStringListError& error) {
      EXPECT_STREQ(error.what(), ListIndexOutOfBoundsMessage(index).c_str());
    }
  }
}

using namespace std::string_literals;

// A load decodes a piece at a time; whatever the piece size, and wherever it falls inside a
// CR LF or between a CR and a line, the pieces must give the same paths.
TEST_P(DecodeProjectTextTest, PiecesOfAnySizeGiveTheSamePaths) {
  const std::string_view text = ProjectTextBeforeZero(GetParam().bytes);
  // The last size is one more than the text, so the end handed to the decoder may lie past the
  // text. For "a\r\nb", sizes run from 1 to 5, and size 2 ends the first piece between CR and LF.
  // An empty text never enters the inner loop and must match an empty list.
  for (std::size_t piece = 1; piece <= text.size() + 1; ++piece) {
    std::vector<std::string> paths;
    std::size_t cursor = 0;
    while (cursor < text.size()) {
      // The decoder picks where the next piece starts, which need not be the end it was given;
      // paths collect across the calls.
      const std::size_t next = DecodeProjectLines(text, cursor, cursor + piece, paths);
      // Without progress the loop would never end, so a cursor that stands still stops the test.
      ASSERT_GT(next, cursor) << "piece " << piece;
      cursor = next;
    }
    EXPECT_EQ(paths, GetParam().paths) << "piece " << piece;
  }
}

// A line ending closes a line and does not separate two, so "a\r\n" is one path and "a\r\n\r\n" is
// two, the second empty. Rows with a zero byte need the s suffix, as a plain literal would stop at
// that byte when converted to a string.
INSTANTIATE_TEST_SUITE_P(
    ByteExamples, DecodeProjectTextTest,
    ::testing::Values(
        DecodeCase{"Empty", "", {}},
        DecodeCase{"CrLfThenCrThenLfEachEndOneLine", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        DecodeCase{"LfCrEndsTwoLines", "a\n\rb", {"a", "", "b"}},
        DecodeCase{"TwoCrLfAtEndGiveOneEmptyPath", "a\r\n\r\n", {"a", ""}},
        DecodeCase{"OneCrLfAtEndGivesNoEmptyPath", "a\r\nb\r\n", {"a", "b"}},
        DecodeCase{"LastLineWithoutEnding", "a\r\nb", {"a", "b"}},
        DecodeCase{"OnlyCrLf", "\r\n", {""}}, DecodeCase{"TwoLoneLf", "\n\n", {"", ""}},
        DecodeCase{"TwoLoneCr", "a\r\rb", {"a", "", "b"}},
        DecodeCase{"CrLfThenLf", "a\r\n\nb", {"a", "", "b"}},
        DecodeCase{"ZeroByteCutsTheText", "a\0b"s, {"a"}},
        DecodeCase{"ZeroByteAfterLineEnd", "a\r\n\0b\r\n"s, {"a"}},
        DecodeCase{"LeadingZeroByte", "\0a\r\n"s, {}},
        DecodeCase{"ByteOrderMarkStaysInFirstPath",
                   "\xEF\xBB\xBF"
                   "a\r\nb\r\n",
                   {"\xEF\xBB\xBF"
                    "a",
                    "b"}},
        DecodeCase{"BlanksAndTabsAreKept", " \ta b\t \r\n\t\r\n", {" \ta b\t ", "\t"}},
        DecodeCase{"OtherBytesAreKept",
                   "C:\\x\xFF\xFE.bin\r\n/\x01\x7F\r\n",
                   {"C:\\x\xFF\xFE.bin", "/\x01\x7F"}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(EncodeProjectTextTest, EachPathFollowedByCrLf) {
  const std::string drivePaths = EncodeProjectText({"C:\\a.txt", "D:\\b c\\d.bin"});
  EXPECT_EQ(drivePaths, "C:\\a.txt\r\nD:\\b c\\d.bin\r\n");
  // 8 bytes and 12 bytes of path, each with 2 bytes of CR LF, make 24.
  EXPECT_EQ(drivePaths.size(), 24u);

  EXPECT_EQ(EncodeProjectText({"/a.txt", "/b c/d.bin"}), "/a.txt\r\n/b c/d.bin\r\n");
  // An empty path still writes its CR LF, which keeps its place in the list.
  EXPECT_EQ(EncodeProjectText({"", "x", ""}), "\r\nx\r\n\r\n");
}

TEST(EncodeProjectTextTest, EmptyListGivesEmptyText) {
  EXPECT_EQ(EncodeProjectText({}), "");
}

TEST(ProjectTextRoundTripTest, DecodingTheEncodingGivesThePathsBack) {
  // No path here holds CR, LF or a zero byte: decoding would split or cut the text there, so such
  // paths could not come back whole.
  const Paths paths = {
      "/home/u/with space.bin",
      "\tleading tab",
      "trailing tab\t",
      " both ends ",
      "",
      "/данные/файл.txt",
      "\xFF\xFE\x80 not utf-8",
      "C:\\a.txt",
      "",
  };
  EXPECT_EQ(DecodeProjectText(EncodeProjectText(paths)), paths);
}

}  // namespace
}  // namespace tessor
