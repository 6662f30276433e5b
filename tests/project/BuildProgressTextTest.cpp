/*
 * Pins down the progress line of a build, from its parts up to the whole. The tables fix how byte
 * counts are rounded and given a unit, when a time left can be told and how it is worded. The last
 * test feeds BuildBytes values through BuildProgressText, which joins those parts and leaves out
 * the ones that are not known.
 */
#include "project/BuildProgressText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace tessor {
namespace {

using namespace std::chrono_literals;

// The unit is chosen after rounding: 999'949 stays at 999.9 kB, while 999'950 would round to
// 1000.0 kB and so moves up to 1.0 MB. GB is the largest unit, so larger counts just grow in
// digits, and the highest 64-bit value must not wrap when rounded.
TEST(ByteAmountTest, SiUnitsWithOneDecimalRoundedHalfUp) {
  const struct {
    std::uint64_t bytes;
    const char* shown;
  } cases[] = {
      {0, "0 B"},
      {999, "999 B"},
      {1'000, "1.0 kB"},
      {1'049, "1.0 kB"},
      {1'050, "1.1 kB"},
      {999'949, "999.9 kB"},
      {999'950, "1.0 MB"},  // not 1000.0 kB
      {3'400'000, "3.4 MB"},
      {1'234'567'890, "1.2 GB"},
      {1'200'000'000'000, "1200.0 GB"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073.7 GB"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(ByteAmount(row.bytes), row.shown) << row.bytes;
  }
}

// The total alone picks the unit, so 40'000 of 2'000'000 is 0.04 MB and shows as 0.0.
TEST(ByteAmountTest, PartOfAWholeInTheWholesUnit) {
  const struct {
    std::uint64_t done;
    std::uint64_t total;
    const char* shown;
  } cases[] = {
      {1'200'000'000, 3'400'000'000, "1.2 of 3.4 GB"},
      {40'000, 2'000'000, "0.0 of 2.0 MB"},
      {512, 900, "512 of 900 B"},
      {0, 0, "0 of 0 B"},
      {2'500, 2'000, "2.5 of 2.0 kB"},  // a source that grew while read
  };
  for (const auto& row : cases) {
    EXPECT_EQ(ByteAmountOf(row.done, row.total), row.shown) << row.done << " of " << row.total;
  }
}

// The estimate is elapsed * (total - done) / done: 250 of 1'000 in 10 s gives 10 * 750 / 250 = 30
// s. It needs at least 2 s and one percent done, so 99 of 10'000 gives none and 100 gives 60 *
// 9'900 / 100 = 5940 s. A tiny remainder is raised to 1 s, but a finished build has no time left
// at all.
TEST(TimeLeftTest, FromThePaceSoFarOnceItCanBeTold) {
  const struct {
    const char* name;
    std::uint64_t done;
    std::optional<std::uint64_t> total;
    std::chrono::nanoseconds elapsed;
    std::optional<std::chrono::seconds> left;
  } cases[] = {
      {"a quarter in 10 s", 250, 1'000, 10s, 30s},
      {"half in 3 s", 500, 1'000, 3s, 3s},
      {"too soon", 500, 1'000, 1999ms, std::nullopt},
      {"just long enough", 500, 1'000, 2s, 2s},
      {"below one percent", 99, 10'000, 60s, std::nullopt},
      {"one percent", 100, 10'000, 60s, 5940s},
      {"total unknown", 500, std::nullopt, 10s, std::nullopt},
      {"nothing done", 0, 1'000, 10s, std::nullopt},
      {"all done", 1'000, 1'000, 10s, std::nullopt},
      {"nearly done, at least a second", 999'999, 1'000'000, 10s, 1s},
      {"large counts do not overflow", std::uint64_t{1} << 62, std::uint64_t{1} << 63, 100s, 100s},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(TimeLeft(row.done, row.total, row.elapsed), row.left) << row.name;
  }
}

TEST(TimeLeftTest, SecondsThenMinutesThenHours) {
  const struct {
    std::chrono::seconds left;
    const char* shown;
  } cases[] = {
      {1s, "about 1 s"},          {40s, "about 40 s"},     {59s, "about 59 s"},
      {60s, "about 1 min"},       {89s, "about 1 min"},    {90s, "about 2 min"},
      {180s, "about 3 min"},      {3569s, "about 59 min"}, {3570s, "about 1 h"},
      {7500s, "about 2 h 5 min"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(TimeLeftText(row.left), row.shown) << row.left.count();
  }
}

// The item counts from 0, and an item total of 0 stands for a size that is not known.
BuildBytes Bytes(std::int32_t item, std::int32_t count, std::uint64_t itemDone,
                 std::uint64_t itemTotal, std::uint64_t buildDone,
                 std::optional<std::uint64_t> buildTotal, bool ended = false) {
  BuildBytes bytes;
  bytes.item = item;
  bytes.itemCount = count;
  bytes.itemDone = itemDone;
  bytes.itemTotal = itemTotal;
  bytes.buildDone = buildDone;
  bytes.buildTotal = buildTotal;
  bytes.ended = ended;
  return bytes;
}

// In the first row 4.9 of 9.9 GB remain after 40 s for 5.0 GB, so 40 * 4.9 / 5 = 39.2 gives 39 s.
// When the item index equals the count, the last file's number is shown without an amount of its
// own. An ended build gives an empty text, whatever its counts.
TEST(BuildProgressTextTest, ItemThenBuildThenTimeLeft) {
  const struct {
    const char* name;
    BuildBytes bytes;
    std::chrono::nanoseconds elapsed;
    std::string shown;
  } cases[] = {
      {"everything known", Bytes(2, 10, 1'200'000'000, 3'400'000'000, 5'000'000'000, 9'900'000'000),
       40s, "file 3 of 10 \u00b7 1.2 of 3.4 GB \u00b7 5.0 of 9.9 GB in all \u00b7 about 39 s left"},
      {"total not yet known", Bytes(0, 4, 300, 1'000, 1'200'000'000, std::nullopt), 40s,
       "file 1 of 4 \u00b7 0.3 of 1.0 kB \u00b7 1.2 GB so far"},
      {"too soon for an estimate", Bytes(0, 2, 10, 20, 10, 40), 1s,
       "file 1 of 2 \u00b7 10 of 20 B \u00b7 10 of 40 B in all"},
      {"an item of no known size", Bytes(1, 2, 4'000, 0, 6'000, std::nullopt), 5s,
       "file 2 of 2 \u00b7 4.0 kB \u00b7 6.0 kB so far"},
      {"every item done", Bytes(3, 3, 0, 0, 3'000, 3'000), 5s,
       "file 3 of 3 \u00b7 3.0 of 3.0 kB in all"},
      {"ended", Bytes(1, 3, 10, 20, 30, 60, true), 5s, ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(BuildProgressText(row.bytes, row.elapsed), row.shown) << row.name;
  }
}

}  // namespace
}  // namespace tessor
