#pragma once

#include <cstdint>
#include <optional>

namespace tessor::cli {

// The build seed that SOURCE_DATE_EPOCH stands for when no --seed is given, so a build server
// that sets the variable, as reproducible builds ask, gets the same package from the same
// inputs: the value itself modulo 2^32 (the seed's range). value is the variable's text, null
// when unset (nullopt then). Throws UsageError naming the variable when the value is not a
// non-negative decimal integer (digits only, at least one; no sign, blank or fraction).
std::optional<std::uint32_t> SeedFromSourceDateEpoch(const char* value);

}  // namespace tessor::cli
