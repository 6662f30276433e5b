/*
 * Draws numbers from a 32-bit state that each draw advances, so equal seeds give equal sequences.
 */
#include "core/base/RandomGenerator.h"

#include <chrono>
#include <utility>

namespace tessor {

RandomGenerator::RandomGenerator(SeedSource seedSource) : m_seedSource(std::move(seedSource)) {}

void RandomGenerator::Reseed() {
  m_state = m_seedSource();
}

std::uint32_t RandomGenerator::Below(std::uint32_t bound) noexcept {
  m_state = m_state * 134775813u + 1u;
  // The 64-bit product keeps the high half: state 0x80000000 with bound 10 gives 5. The result
  // stays below bound without a division.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(m_state) * bound) >> 32);
}

std::uint32_t RandomGenerator::ClockSeed() {
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<std::uint32_t>(ticks);
}

RandomGenerator::SeedSource RandomGenerator::FixedSeed(std::uint32_t seed) {
  return [seed] { return seed; };
}

}  // namespace tessor
