#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessor::cli {

// The candidate that typed most likely meant, when it is a slip of the keyboard away (at most
// two letters missing, extra, wrong or swapped, and fewer than half of what was typed), so a
// message can ask "did you mean ...?". The first of equally near candidates; nullopt when none
// is near enough.
std::optional<std::string> NearestName(const std::string& typed,
                                       const std::vector<std::string>& candidates);

}  // namespace tessor::cli
