/*
 * Pairs package records with project lines by comparing counts, since there are no stored names to
 * compare. Both functions first require the item count to equal the number of lines.
 * MatchProjectNames then accepts only a package without gaps, while MatchExistingFiles asks the
 * disk which lines to skip. A filled reason marks a failed match; empty lists alone do not,
 * because an empty project matches an empty package.
 */
#include "project/ProjectNames.h"

#include "core/source/SourceFile.h"

namespace tessor {
namespace {

std::string ItemsAndLinesDiffer(long long items, long long lines) {
  return "the package counts " + std::to_string(items) + " items, the project has " +
         std::to_string(lines) + " lines";
}

}  // namespace

ProjectNames MatchProjectNames(const PackageReader& reader,
                               const std::vector<std::string>& projectPaths) {
  const auto items = static_cast<long long>(reader.Header().itemCount);
  const auto lines = static_cast<long long>(projectPaths.size());
  const auto records = static_cast<long long>(reader.Records().size());
  ProjectNames names;
  if (items != lines) {
    names.reason = ItemsAndLinesDiffer(items, lines);
  } else if (records != items) {
    names.reason = "the package holds " + std::to_string(records) + " records for " +
                   std::to_string(items) +
                   " items: some files were missing at build time and the package does not "
                   "say which";
  } else {
    names.paths = projectPaths;
    for (std::size_t line = 0; line < projectPaths.size(); ++line) {
      names.lines.push_back(line);
    }
  }
  return names;
}

ProjectNames MatchExistingFiles(const PackageReader& reader,
                                const std::vector<std::string>& projectPaths) {
  const auto items = static_cast<long long>(reader.Header().itemCount);
  const auto lines = static_cast<long long>(projectPaths.size());
  ProjectNames names;
  if (items != lines) {
    names.reason = ItemsAndLinesDiffer(items, lines);
    return names;
  }
  for (std::size_t line = 0; line < projectPaths.size(); ++line) {
    if (NamesSomethingButAFolder(projectPaths[line])) {
      names.lines.push_back(line);
    }
  }
  if (names.lines.size() != reader.Records().size()) {
    names.reason = "the package holds " + std::to_string(reader.Records().size()) +
                   " records, the project names " + std::to_string(names.lines.size()) +
                   " files that exist now";
    // Cleared only after the reason has used its size; paths is not filled yet, so both lists go
    // back empty.
    names.lines.clear();
    return names;
  }
  for (const std::size_t line : names.lines) {
    names.paths.push_back(projectPaths[line]);
  }
  return names;
}

}  // namespace tessor
