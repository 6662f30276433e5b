#include "cli/ProjectNames.h"

namespace tessor::cli {

ProjectNames MatchProjectNames(const PackageReader& reader,
                               const std::vector<std::string>& projectPaths) {
  const auto items = static_cast<long long>(reader.Header().itemCount);
  const auto lines = static_cast<long long>(projectPaths.size());
  const auto records = static_cast<long long>(reader.Records().size());
  ProjectNames names;
  if (items != lines) {
    names.reason = "the package counts " + std::to_string(items) + " items, the project has " +
                   std::to_string(lines) + " lines";
  } else if (records != items) {
    names.reason = "the package holds " + std::to_string(records) + " records for " +
                   std::to_string(items) +
                   " items: some files were missing at build time and the package does not "
                   "say which";
  } else {
    names.paths = projectPaths;
  }
  return names;
}

}  // namespace tessor::cli
