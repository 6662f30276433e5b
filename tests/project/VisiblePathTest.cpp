/*
 * Checks the one-line form of a path, in which control bytes and backslashes are escaped and other
 * bytes pass through unchanged.
 */
#include "project/VisiblePath.h"

#include <gtest/gtest.h>

#include <string>

namespace tessor {
namespace {

using namespace std::string_literals;

struct VisibleCase {
  const char* name;
  std::string path;
  std::string shown;
};

void PrintTo(const VisibleCase& row, std::ostream* out) {
  *out << row.name;
}

class VisiblePathTest : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(VisiblePathTest, ShowsEveryByteOnOneLineWithoutAmbiguity) {
  EXPECT_EQ(VisiblePath(GetParam().path), GetParam().shown);
}

// Octal escapes have three digits, so a following character cannot be read as part of them: a zero
// byte before z gives \000z, and 0x7F gives \177. A doubled backslash keeps a real one apart from
// an escape, so C:\new does not seem to hold a line break.
INSTANTIATE_TEST_SUITE_P(
    Bytes, VisiblePathTest,
    ::testing::Values(VisibleCase{"PlainPathUnchanged", "/srv/a b/c.png", "/srv/a b/c.png"},
                      VisibleCase{"LineBreaksByLetter", "a\r\nb\tc", "a\\r\\nb\\tc"},
                      VisibleCase{"BackslashDoubled", "C:\\new", "C:\\\\new"},
                      VisibleCase{"OtherControlBytesInOctal", "\x1b[31m\x01\x7f"s + "\0z"s,
                                  "\\033[31m\\001\\177\\000z"},
                      VisibleCase{"BytesAboveAsciiKept", "/данные/\xFF\x80", "/данные/\xFF\x80"}),
    [](const ::testing::TestParamInfo<VisibleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessor
