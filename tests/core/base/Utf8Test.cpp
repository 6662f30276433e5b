#include "core/base/Utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace tessor {
namespace {

struct SequenceCase {
  const char* name;
  std::string bytes;
  std::size_t length;  // of the valid sequence at its start; 0 for none
};

void PrintTo(const SequenceCase& c, std::ostream* out) {
  *out << c.name;
}

// Each row is one sequence that starts with a byte of 0x80 or above: the boundaries of every
// length, and each way a sequence can be malformed.
const SequenceCase kSequences[] = {
    {"TwoBytesLowest", "\xC2\x80", 2},
    {"TwoBytesHighest", "\xDF\xBF", 2},
    {"ThreeBytesLowest", "\xE0\xA0\x80", 3},
    {"ThreeBytesBeforeSurrogates", "\xED\x9F\xBF", 3},
    {"ThreeBytesAfterSurrogates", "\xEE\x80\x80", 3},
    {"ThreeBytesHighest", "\xEF\xBF\xBF", 3},
    {"FourBytesLowest", "\xF0\x90\x80\x80", 4},
    {"FourBytesHighestCodePoint", "\xF4\x8F\xBF\xBF", 4},
    {"OverlongTwoBytesC0", "\xC0\x80", 0},
    {"OverlongTwoBytesC1", "\xC1\xBF", 0},
    {"OverlongThreeBytes", "\xE0\x9F\xBF", 0},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0},
    {"SurrogateLowest", "\xED\xA0\x80", 0},
    {"SurrogateHighest", "\xED\xBF\xBF", 0},
    {"AboveHighestCodePoint", "\xF4\x90\x80\x80", 0},
    {"LeadF5", "\xF5\x80\x80\x80", 0},
    {"LeadFF", "\xFF", 0},
    {"LoneContinuation", "\x80", 0},
    {"TruncatedTwoBytes", "\xC2", 0},
    {"TruncatedThreeBytes", "\xE2\x82", 0},
    {"TruncatedFourBytes", "\xF0\x9F\x98", 0},
    {"AsciiInsteadOfSecondByte",
     "\xC2"
     "A",
     0},
    {"AsciiInsteadOfThirdByte",
     "\xE2\x82"
     "A",
     0},
    {"AsciiInsteadOfFourthByte",
     "\xF0\x9F\x98"
     "A",
     0},
    {"LeadInsteadOfContinuation", "\xE2\xC2\x80", 0},
};

class Utf8Sequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Utf8Sequence, LengthAndValidityAgreeWhereverTheSequenceStands) {
  const SequenceCase& c = GetParam();
  EXPECT_EQ(Utf8SequenceLength(c.bytes, 0), c.length);
  EXPECT_EQ(IsValidUtf8(c.bytes), c.length == c.bytes.size());
  // Amid other text, and at the very end of it, so no read runs past the bytes.
  const std::string amid = "a" + c.bytes + "b";
  EXPECT_EQ(Utf8SequenceLength(amid, 1), c.length);
  EXPECT_EQ(IsValidUtf8(amid), c.length == c.bytes.size());
  const std::string atEnd = "ab" + c.bytes;
  EXPECT_EQ(Utf8SequenceLength(atEnd, 2), c.length);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Sequence, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8, ValidityOfWholeTexts) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("plain ascii\n\x7F"));
  EXPECT_TRUE(IsValidUtf8("gr\xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("valid then \xC3\xBC then cut \xC3"));
  EXPECT_FALSE(IsValidUtf8(std::string("nul\0then \xFE", 10)));
}

TEST(Utf8, FirstCharactersNeverCutsACharacter) {
  const struct {
    std::string text;
    std::size_t characters;
    std::string first;
  } cases[] = {
      {"", 3, ""},
      {"abc", 0, ""},
      {"abc", 5, "abc"},
      {"h\xC3\xA9llo", 2, "h\xC3\xA9"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2, "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80"},
      // A byte that starts no valid sequence counts as one character of its own.
      {"\xFF\xFE"
       "ab",
       3,
       "\xFF\xFE"
       "a"},
      {"a\xE2\x82", 2, "a\xE2"},
      {"\xED\xA0\x80z", 2, "\xED\xA0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " " + std::to_string(c.characters));
    EXPECT_EQ(FirstCharacters(c.text, c.characters), c.first);
  }
}

}  // namespace
}  // namespace tessor
