/*
 * Holds the generator to an exact sequence of draws, so that the same seed gives the same numbers.
 * A seed source is passed in, Reseed moves its value into the state, and each Below advances that
 * state once and scales it to the bound.
 */
#include "core/base/RandomGenerator.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessor {
namespace {

struct DrawCase {
  const char* name;
  std::uint32_t seed;
  std::uint32_t bound;
  std::vector<std::uint32_t> expected;
};

// Worked out by hand from state := state * 134775813 + 1, draw := (state * bound) >> 32.
const DrawCase kDrawCases[] = {
    {"SeedZeroBelow16", 0, 16, {0, 0, 13}},
    {"Seed12345Below16", 12345, 16, {6, 4, 1}},
    {"SeedAllOnesBelow1000", 0xFFFFFFFFu, 1000, {968, 201, 519, 132, 874}},
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const DrawCase& draw, std::ostream* out) {
  *out << draw.name;
}

class RandomGeneratorDraws : public ::testing::TestWithParam<DrawCase> {};

TEST_P(RandomGeneratorDraws, FollowTheLinearCongruentialSequence) {
  const DrawCase& draw = GetParam();
  RandomGenerator generator(RandomGenerator::FixedSeed(draw.seed));
  // The seed reaches the state here, so this has to come before the first draw. With seed 0 the
  // states run 1, then 134775814; times 16 both are below 2^32, hence two draws of 0.
  generator.Reseed();
  std::vector<std::uint32_t> drawn;
  for (std::size_t i = 0; i < draw.expected.size(); ++i) {
    drawn.push_back(generator.Below(draw.bound));
  }
  EXPECT_EQ(drawn, draw.expected);
}

INSTANTIATE_TEST_SUITE_P(Sequences, RandomGeneratorDraws, ::testing::ValuesIn(kDrawCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bound scales the result but does not touch the state: the draws below 255 go on from the
// fourth state of the seed 0 sequence.
TEST(RandomGenerator, MixedBoundsShareOneState) {
  RandomGenerator generator(RandomGenerator::FixedSeed(0));
  generator.Reseed();
  EXPECT_EQ(generator.Below(16), 0u);
  EXPECT_EQ(generator.Below(16), 0u);
  EXPECT_EQ(generator.Below(16), 13u);
  const std::vector<std::uint32_t> expected = {51, 69, 171, 81, 41};
  for (std::uint32_t value : expected) {
    EXPECT_EQ(generator.Below(255), value);
  }
}

TEST(RandomGenerator, DrawsStayBelowTheBoundAtTheExtremes) {
  RandomGenerator generator(RandomGenerator::FixedSeed(0));
  for (std::uint32_t state : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    generator.SetState(state);
    EXPECT_EQ(generator.Below(1), 0u);
    // Set again because the draw before it moved the state on.
    generator.SetState(state);
    EXPECT_LT(generator.Below(255), 255u);
  }
}

// The source counts up, so 7 then 8 shows one call for each Reseed and none from the constructor.
TEST(RandomGenerator, ReseedAsksTheSourceEachTime) {
  std::uint32_t next = 7;
  RandomGenerator generator([&next] { return next++; });
  generator.Reseed();
  EXPECT_EQ(generator.State(), 7u);
  generator.Reseed();
  EXPECT_EQ(generator.State(), 8u);
}

}  // namespace
}  // namespace tessor
