#include "cli/SourceDateEpoch.h"

#include <string>

#include "cli/UsageError.h"

namespace tessor::cli {

std::optional<std::uint32_t> SeedFromSourceDateEpoch(const char* value) {
  if (value == nullptr) {
    return std::nullopt;
  }
  const std::string text(value);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    throw UsageError("SOURCE_DATE_EPOCH must be a non-negative whole number of seconds, not '" +
                     text + "'");
  }
  // Digit by digit, so a value of any length has its one seed.
  std::uint32_t seed = 0;
  for (const char digit : text) {
    seed = seed * 10u + static_cast<std::uint32_t>(digit - '0');
  }
  return seed;
}

}  // namespace tessor::cli
