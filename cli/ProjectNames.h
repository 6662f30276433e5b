#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/format/PackageReader.h"

namespace tessor::cli {

// Which project line each record came from, when that can be known: the package stores no
// names, so a record can only be matched to a line when no item was missing at build time,
// that is when the item count, the project's lines and the records are all equal.
struct ProjectNames {
  std::vector<std::string> paths;  // one per record when matched, else empty
  std::string reason;              // why not, when not matched
};

ProjectNames MatchProjectNames(const PackageReader& reader,
                               const std::vector<std::string>& projectPaths);

}  // namespace tessor::cli
