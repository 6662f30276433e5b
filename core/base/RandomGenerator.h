#pragma once

#include <cstdint>
#include <functional>

namespace tessor {

// The linear congruential generator whose draws fill the package header. Its seed comes from
// an injected source: the clock for ordinary builds, a fixed value for tests and reproducible
// builds.
class RandomGenerator {
 public:
  using SeedSource = std::function<std::uint32_t()>;

  explicit RandomGenerator(SeedSource seedSource = ClockSeed);

  // Sets the state from the seed source; a build does this once, before its first draw.
  void Reseed();
  void SetState(std::uint32_t state) noexcept { m_state = state; }
  std::uint32_t State() const noexcept { return m_state; }

  // A value from 0 to bound - 1 (bound >= 1): state := state * 134775813 + 1 (mod 2^32), then
  // the high 32 bits of state * bound.
  std::uint32_t Below(std::uint32_t bound) noexcept;

  // Low 32 bits of a high-resolution monotonic clock.
  static std::uint32_t ClockSeed();
  static SeedSource FixedSeed(std::uint32_t seed);

 private:
  SeedSource m_seedSource;
  std::uint32_t m_state = 0;
};

}  // namespace tessor
