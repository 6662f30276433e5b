#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/format/PackageReader.h"

namespace tessor {

// Which project line each record came from, when that can be known. The package stores no
// names: a build packs the listed files that exist, in list order, and counts every line.
struct ProjectNames {
  std::vector<std::string> paths;  // one per record when matched, else empty
  std::vector<std::size_t> lines;  // likewise: the line (from 0) each record came from
  std::string reason;              // why not, when not matched
};

// Matched only when no item was missing at build time, that is when the item count, the
// project's lines and the records are all equal: certain, whatever the disk holds now.
// projectPaths: the project's lines as paths of their files (EntryFiles).
ProjectNames MatchProjectNames(const PackageReader& reader,
                               const std::vector<std::string>& projectPaths);

// Counts missing files as a build does: the records are matched to the lines that name an
// existing file now (something that is not a folder), in order, when the item count equals the
// lines and the records equal those files. Right as long as the same files are missing as at
// build time; a file deleted or added since shows as a count that does not match.
ProjectNames MatchExistingFiles(const PackageReader& reader,
                                const std::vector<std::string>& projectPaths);

}  // namespace tessor
