#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/packaging/PathList.h"

namespace tessor {

// A listed file that a build could not pack as it stands: missing (a folder counts as missing,
// as the build leaves it out) or there but not readable.
struct UnusableEntry {
  std::int32_t row = 0;  // from 1, as the list is shown
  std::string entry;     // as the list holds it
  bool missing = false;
  std::string reason;  // "missing", or what keeps it from being read ("Permission denied")
};

// Looks at every entry of list once, relative entries below sourceFolder, as the build's steps
// would: two system calls an entry and nothing opened, so 100,000 entries take a fraction of a
// second. A file can still change between this look and its step; the build's own step
// decides then.
std::vector<UnusableEntry> UnusableEntries(const PathList& list, const std::string& sourceFolder);

}  // namespace tessor
