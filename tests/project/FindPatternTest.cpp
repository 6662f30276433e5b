/*
 * Checks how typed text is told apart as plain text or a glob, and which paths each kind matches.
 * Each table row holds a text, a path and the two expected answers, and one parameterised test
 * builds a pattern from the row and compares both. A separate test runs patterns over a whole list
 * and expects the matching row numbers in list order.
 */
#include "project/FindPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessor {
namespace {

struct FindCase {
  // Becomes part of the GoogleTest name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  std::string typed;
  std::string path;
  bool glob;
  bool matches;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FindCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const FindCase& row, std::ostream* out) {
  *out << row.name;
}

class FindPatternTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindPatternTest, MatchesTheShownPath) {
  const FindPattern pattern(GetParam().typed);
  EXPECT_EQ(pattern.IsGlob(), GetParam().glob);
  EXPECT_EQ(pattern.Matches(GetParam().path), GetParam().matches);
}

// Plain text may start anywhere, but a glob has to cover the whole path or a tail that begins
// after a slash: "sprite/h*" fits behind "/game/", while "ero.png*" would begin inside a name. For
// "*a*b*c" on "/xaybzabc" the last star can take "zab" before c fits. In the last rows \xFF is one
// byte, and it must not match the UTF-8 pair C3 BF. The character after such an escape must not be
// a hex digit, or the compiler would read it as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, FindPatternTest,
    ::testing::Values(
        FindCase{"PlainAnywhere", "ite/hero", "/game/sprite/hero.png", false, true},
        FindCase{"PlainIgnoresAsciiCase", "HERO.Png", "/game/sprite/hero.png", false, true},
        FindCase{"PlainTypedLowerFindsUpper", "readme", "/doc/README", false, true},
        FindCase{"PlainKeepsOtherCase", "ÄPFEL", "/äpfel", false, false},
        FindCase{"PlainNonAsciiExact", "äpfel", "/obst/äpfel.txt", false, true},
        FindCase{"PlainAbsent", "villain", "/game/sprite/hero.png", false, false},
        FindCase{"PlainLongerThanPath", "/a/b/c", "/a/b", false, false},
        FindCase{"LoneBracketIsPlain", "[draft", "/notes/[draft 2].txt", false, true},
        FindCase{"ClosingBracketAloneIsPlain", "v]", "/v]1", false, true},
        FindCase{"EmptyFindsNothing", "", "/a", false, false},
        FindCase{"StarSuffix", "*.png", "/game/sprite/hero.png", true, true},
        FindCase{"StarSuffixWrong", "*.png", "/game/sprite/hero.pngx", true, false},
        FindCase{"GlobKeepsCase", "*.PNG", "/game/sprite/hero.png", true, false},
        FindCase{"StarCrossesSlash", "/game*hero*", "/game/sprite/hero.png", true, true},
        FindCase{"GlobOnFileName", "hero.???", "/game/sprite/hero.png", true, true},
        FindCase{"GlobOnTailAfterSlash", "sprite/h*", "/game/sprite/hero.png", true, true},
        FindCase{"GlobNotInsideName", "ero.png*", "/game/sprite/hero.png", true, false},
        FindCase{"QuestionIsOneCharacter", "?.txt", "/ä.txt", true, true},
        FindCase{"QuestionIsNotTwo", "?.txt", "/ab.txt", true, false},
        FindCase{"SetOfLetters", "hero[0-9].png", "/hero7.png", true, true},
        FindCase{"SetRejects", "hero[0-9].png", "/heroX.png", true, false},
        FindCase{"NegatedSet", "hero[!0-9].png", "/heroX.png", true, true},
        FindCase{"CaretNegates", "hero[^0-9].png", "/hero5.png", true, false},
        FindCase{"BracketFirstInSet", "a[]]b", "/a]b", true, true},
        FindCase{"DashLastIsLiteral", "a[x-]b", "/a-b", true, true},
        FindCase{"NonAsciiRange", "[à-ÿ]*", "/é.txt", true, true},
        FindCase{"StarMatchesEmpty", "hero*.png", "/hero.png", true, true},
        FindCase{"StarsBacktrack", "*a*b*c", "/xaybzabc", true, true},
        FindCase{"StarsBacktrackFail", "*a*b*c", "/xaybzab", true, false},
        FindCase{"LoneByteMatchesItself", "*\xFF*", "/odd\xFFname", true, true},
        FindCase{"LoneByteIsNotLatinY", "*\xFF*", "/odd\xC3\xBFname", true, false}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(MatchingRowsTest, GivesEveryMatchInListOrder) {
  FileList list;
  list.AddPaths({"/a/one.png", "/a/two.txt", "/b/THREE.PNG", "/b/four.png", "/c"});
  // Row 2 ends in ".PNG": plain text finds it because ASCII case is ignored, while the glob on the
  // next line leaves it out.
  EXPECT_EQ(MatchingRows(list, FindPattern(".png")), (std::vector<std::int32_t>{0, 2, 3}));
  EXPECT_EQ(MatchingRows(list, FindPattern("*.png")), (std::vector<std::int32_t>{0, 3}));
  EXPECT_EQ(MatchingRows(list, FindPattern("/b/*")), (std::vector<std::int32_t>{2, 3}));
  EXPECT_TRUE(MatchingRows(list, FindPattern("")).empty());
  EXPECT_TRUE(MatchingRows(list, FindPattern("zzz")).empty());
}

}  // namespace
}  // namespace tessor
