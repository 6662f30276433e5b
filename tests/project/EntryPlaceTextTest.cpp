/*
 * Checks two texts about a row of the file list: numbers written with thousands separators, and
 * the line that gives a row's place in the list and its entry in the package. Missing files take
 * no entry there, so the two numbers can differ.
 */
#include "project/EntryPlaceText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessor {
namespace {

TEST(WithThousandsSeparatorsTest, GroupsThreeDigits) {
  // 999 and 1,000 are the two sides of the first comma; the sign of -1000 does not count as a
  // digit.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {4992, "4,992"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {-1000, "-1,000"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(WithThousandsSeparators(value), text);
  }
}

struct PlaceCase {
  const char* name;
  std::int32_t row;
  std::int32_t rowCount;
  bool missing;
  // No value while the count of missing files above is still running; 0 means counted and none
  // missing.
  std::optional<std::int32_t> missingAbove;
  std::string text;
};

void PrintTo(const PlaceCase& row, std::ostream* out) {
  *out << row.name;
}

class EntryPlaceTextTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(EntryPlaceTextTest, NamesTheRowAndItsEntry) {
  const PlaceCase& place = GetParam();
  EXPECT_EQ(EntryPlaceText(place.row, place.rowCount, place.missing, place.missingAbove),
            place.text);
}

// The row is written counting from 1, and the entry is that number less the missing files above:
// 17 + 1 - 2 = 16. A file that is itself missing has no entry, whatever the count says.
INSTANTIATE_TEST_SUITE_P(
    Places, EntryPlaceTextTest,
    ::testing::Values(
        PlaceCase{"NoneMissing", 17, 4992, false, 0,
                  "row 18 of 4,992 \u00B7 entry 18 in the package"},
        PlaceCase{"OneMissing", 17, 4992, false, 1,
                  "row 18 of 4,992 \u00B7 entry 17 in the package (1 listed file above it is "
                  "missing)"},
        PlaceCase{"TwoMissing", 17, 4992, false, 2,
                  "row 18 of 4,992 \u00B7 entry 16 in the package (2 listed files above it are "
                  "missing)"},
        PlaceCase{"ThousandsMissing", 99999, 100000, false, 1500,
                  "row 100,000 of 100,000 \u00B7 entry 98,500 in the package (1,500 listed files "
                  "above it are missing)"},
        PlaceCase{"OwnFileMissing", 17, 4992, true, 1,
                  "row 18 of 4,992 \u00B7 missing on disk: no entry in the package"},
        PlaceCase{"OwnFileMissingWhileCounting", 0, 1, true, std::nullopt,
                  "row 1 of 1 \u00B7 missing on disk: no entry in the package"},
        PlaceCase{"StillCounting", 17, 4992, false, std::nullopt,
                  "row 18 of 4,992 \u00B7 entry in the package: counting..."}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessor
