/*
 * Checks how a long path is shortened for display: up to a fixed number of bytes it is shown
 * whole, beyond that only its start, without splitting a UTF-8 character.
 */
#include "project/ShownPath.h"

#include <gtest/gtest.h>

#include <string>

namespace tessor {
namespace {

TEST(ShownPathTest, RealPathsShowWholeAndLongerOnesTheirStartInWholeCharacters) {
  const std::string euro = "\xE2\x82\xAC";
  // The byte counts are written out, so changing the bound fails here. The euro sign takes 3
  // bytes: after 4095 letters it would cross 4096 and is dropped, after 4093 it ends exactly there
  // and stays.
  const struct {
    const char* name;
    std::string path;
    std::size_t shownBytes;
  } cases[] = {
      {"empty", "", 0},
      {"the longest shown whole", std::string(kLongestShownPathBytes, 'a'), 4096},
      {"one byte more", std::string(kLongestShownPathBytes + 1, 'a'), 4096},
      {"10 MiB", std::string(10 * 1024 * 1024, 'a'), 4096},
      {"a character across the bound is left out",
       std::string(kLongestShownPathBytes - 1, 'a') + euro + "b", 4095},
      {"a character ending at the bound stays",
       std::string(kLongestShownPathBytes - 3, 'a') + euro + "b", 4096},
      {"bytes that only look like a sequence are cut at the bound",
       std::string(kLongestShownPathBytes - 1, 'a') + std::string(8, '\x80'), 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string_view shown = ShownPathPart(c.path);
    EXPECT_EQ(shown.size(), c.shownBytes);
    EXPECT_EQ(shown, std::string_view(c.path).substr(0, c.shownBytes));
    // The cut flag follows from the length of the path alone.
    EXPECT_EQ(PathShownCut(c.path), c.path.size() > kLongestShownPathBytes);
  }
}

}  // namespace
}  // namespace tessor
