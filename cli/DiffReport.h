#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/format/PackageReader.h"
#include "core/verify/EntryDigests.h"
#include "core/verify/PackageComparison.h"
#include "project/ProjectNames.h"

namespace tessor::cli {

// One side of a diff: the package as named on the command line, read and digested.
struct DiffSide {
  const std::string& path;
  const PackageReader& reader;
  const std::vector<EntryDigest>& entries;
};

// What diff prints: the comparison, and the new package's names when --project was given.
struct DiffReport {
  DiffSide before;
  DiffSide after;
  const PackageComparison& comparison;
  const std::optional<ProjectNames>& names;  // of the new package's entries
};

// One line per header field that differs, per changed, removed or added entry, per run of
// moved entries or entries stored as other bytes, then a summary line. Paths are escaped when
// outIsTerminal.
void PrintDiffText(std::ostream& out, const DiffReport& report, bool outIsTerminal);

// The same as one JSON document, its layout numbered by "formatVersion".
void PrintDiffJson(std::ostream& out, const DiffReport& report);

// "4,991": digits grouped by three, as people read long counts.
std::string GroupedNumber(std::size_t number);

}  // namespace tessor::cli
