// SOURCE_DATE_EPOCH as the seed of builds without --seed.
#include "cli/SourceDateEpoch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "cli/UsageError.h"

namespace tessor::cli {
namespace {

TEST(SourceDateEpoch, UnsetGivesNoSeed) {
  // A null pointer is what getenv gives for an unset variable; the empty string is a different
  // case and is refused below.
  EXPECT_EQ(SeedFromSourceDateEpoch(nullptr), std::nullopt);
}

TEST(SourceDateEpoch, AWholeNumberIsItsOwnSeedModulo2To32) {
  const struct {
    const char* value;
    std::uint32_t seed;
  } cases[] = {
      {"0", 0},
      {"1700000000", 1700000000u},
      {"4294967295", 4294967295u},
      {"4294967296", 0},
      {"4294967297", 1},
      {"0001700000000", 1700000000u},
      // Past 64 bits too: 10^20 mod 2^32.
      {"100000000000000000000", 1661992960u},
  };
  // The seed is the value's remainder by 4294967296, so 4294967297 gives 1. Leading zeros change
  // nothing and do not make the number octal.
  for (const auto& c : cases) {
    EXPECT_EQ(SeedFromSourceDateEpoch(c.value), c.seed) << c.value;
  }
}

TEST(SourceDateEpoch, AnythingButDigitsIsRefusedNamingTheVariable) {
  for (const char* value : {"", "-1", "+5", " 17", "17 ", "1.5", "1e9", "0x10", "abc", "17\n"}) {
    try {
      // The call has to throw. If it returns, the next line records a failure and the loop goes on
      // to the remaining values.
      SeedFromSourceDateEpoch(value);
      ADD_FAILURE() << "accepted '" << value << "'";
    } catch (const UsageError& error) {
      EXPECT_NE(std::string(error.what()).find("SOURCE_DATE_EPOCH"), std::string::npos);
      // The message repeats the value between quotes, which lets a reader see a stray space or an
      // empty value.
      EXPECT_NE(std::string(error.what()).find("'" + std::string(value) + "'"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tessor::cli
