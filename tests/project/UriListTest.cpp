/*
 * Checks how a URI list, the text form in which file managers pass files, becomes local paths.
 * Each row gives a whole list and the paths expected from it, in order; lines that name no local
 * file drop out without stopping the rest.
 */
#include "project/UriList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessor {
namespace {

using Paths = std::vector<std::string>;

struct UriListCase {
  const char* name;
  std::string uriList;
  Paths paths;
};

// Lets GoogleTest report a row by its name, since the lists hold line breaks and bytes that are
// not text.
void PrintTo(const UriListCase& row, std::ostream* out) {
  *out << row.name;
}

class UriListTest : public ::testing::TestWithParam<UriListCase> {};

// Paths are compared as bytes, because escapes may decode to names that are not valid UTF-8, such
// as %FF.
TEST_P(UriListTest, GivesTheLocalPathsAsExactBytes) {
  EXPECT_EQ(LocalPathsFromUriList(GetParam().uriList), GetParam().paths);
}

// The host must be empty or localhost as a whole, in any case, so localhost:80 is skipped. A query
// or fragment is cut before escapes are decoded, which is why %3F survives as a question mark in
// the name. A percent sign without two hex digits stays as it is: in %%41 the first one is kept
// and %41 becomes A, giving %A. An escaped zero byte drops the whole line, as cutting there would
// name a different file. CR is removed only at the end of a line.
INSTANTIATE_TEST_SUITE_P(
    Lists, UriListTest,
    ::testing::Values(
        UriListCase{"Empty", "", {}},
        UriListCase{"NameThatIsNotUtf8", "file:///tmp/a%FF.%fe\r\n", {"/tmp/a\xFF.\xFE"}},
        UriListCase{
            "EscapedSpaces", "file:///home/u/my%20file%20.png\r\n", {"/home/u/my file .png"}},
        UriListCase{"Utf8Multibyte",
                    "file:///d/%C3%A9t%C3%A9/%E6%96%87\r\nfile:///raw/\xC3\xA9\r\n",
                    {"/d/\xC3\xA9t\xC3\xA9/\xE6\x96\x87", "/raw/\xC3\xA9"}},
        UriListCase{
            "LocalhostInAnyCase", "file://localhost/a\r\nfile://LocalHost/b\r\n", {"/a", "/b"}},
        UriListCase{"OtherHostsSkipped",
                    "file://otherhost/a\r\nfile://localhost:80/b\r\nfile://localhost.lan/c\r\n"
                    "file:///d\r\n",
                    {"/d"}},
        UriListCase{"OtherSchemesSkipped",
                    "http://example.org/a\r\nhttps://example.org/b\r\nsmb://host/c\r\n"
                    "files:///d\r\nFILE:///e\r\n",
                    {"/e"}},
        UriListCase{"CommentsAndBlankLines",
                    "# written by a file manager\r\n\r\nfile:///a\r\n#file:///b\r\n\n",
                    {"/a"}},
        UriListCase{"LoneLfEndings", "file:///a\nfile:///b\n", {"/a", "/b"}},
        UriListCase{"LastLineWithoutItsEnd", "file:///a\r\nfile:///b", {"/a", "/b"}},
        UriListCase{"LastLineEndedByCrAlone", "file:///a\r", {"/a"}},
        UriListCase{"CrInsideALineIsKept", "file:///a\rb\r\n", {"/a\rb"}},
        UriListCase{"SingleSlashForm", "file:/a/b\r\n", {"/a/b"}},
        UriListCase{"EscapedSlashInEitherCase", "file:///a%2Fb%2fc\r\n", {"/a/b/c"}},
        UriListCase{"InvalidEscapesKeptLiterally",
                    "file:///a%zz%4%\r\nfile:///100%25%\r\nfile:///%%41\r\n",
                    {"/a%zz%4%", "/100%%", "/%A"}},
        UriListCase{"QueryAndFragmentAreNotPartOfTheName",
                    "file:///a?x=1\r\nfile:///b#top\r\nfile:///c%3Fd%23e\r\n",
                    {"/a", "/b", "/c?d#e"}},
        UriListCase{"EscapedLineBreaksKept", "file:///x%0D%0Ay\r\n", {"/x\r\ny"}},
        UriListCase{"NoAbsolutePathSkipped",
                    "file:relative\r\nfile://localhost\r\nfile:\r\nfile://\r\nfile:?q\r\n",
                    {}},
        UriListCase{"ZeroByteSkipped", "file:///etc/passwd%00.png\r\nfile:///ok\r\n", {"/ok"}}),
    [](const ::testing::TestParamInfo<UriListCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessor
