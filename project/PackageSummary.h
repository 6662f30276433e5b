#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/format/PackageReader.h"

namespace tessor {

// The header of a package and how its records end, as label and value pairs for a person:
// "Password", "Cryptography", "Digest", "Entries", "File size", "End".
std::vector<std::pair<std::string, std::string>> PackageSummary(const PackageReader& reader);

}  // namespace tessor
