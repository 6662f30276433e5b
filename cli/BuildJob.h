#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/CliBuildHost.h"
#include "cli/ReportSpool.h"
#include "core/packaging/BuildOutcome.h"
#include "core/packaging/BuildResources.h"
#include "core/packaging/UnusableEntries.h"
#include "project/PackedPaths.h"
#include "project/policy/DataFolder.h"
#include "project/policy/PolicyBuildResources.h"

namespace tessor::cli {

class ProgressBar;

// One package build as the command line asks for it; `build` runs one, `watch` one per change.
struct BuildJob {
  std::string project;     // "-": standard input
  BuildSettings settings;  // the password is filled in once it is read
  BuildChoices choices;
  std::optional<std::uint32_t> seed;  // --seed, else SOURCE_DATE_EPOCH's; unset: the clock's
  bool strict = false;                // every listed file, or no package
  std::optional<std::string> depfile;
  std::optional<std::string> passwordFile;
};

// options with those of a build that `build` and `watch` share added.
std::vector<OptionSpec> WithBuildJobOptions(std::vector<OptionSpec> options);

// The job the parsed options describe; sourceDateEpoch is that variable's value (null when
// unset). Throws UsageError.
BuildJob ReadBuildJob(const ArgumentParser& parser, const char* sourceDateEpoch);

// What the package would be written over among the job's inputs and other outputs (the project
// file, the password file, the dependency file), named for a refusal ("the project file"); the
// builder itself refuses an output that is a listed source.
std::optional<std::string> InputThatIsTheOutput(const BuildJob& job);
// The same for the dependency file: the project file or the password file it would replace (a
// listed source is refused once the list is read, by RunBuildJob).
std::optional<std::string> InputThatIsTheDependencyFile(const BuildJob& job);

struct BuildJobResult {
  BuildOutcome outcome;
  // The build's report, empty when it did not start.
  ReportSpool report{std::nullopt};
  // --strict found these before the build, which then did not start: nothing was written.
  std::vector<UnusableEntry> refused;
  // The package is in place but its dependency file could not be written: why.
  std::string depfileFailure;
};

// What a run of a job needs besides the job.
struct BuildJobRun {
  const DataFolder& dataFolder;
  ProgressBar* progress = nullptr;
  std::function<bool()> interrupted;
  std::ostream& err;
  bool errIsTerminal = false;
};

// Builds list as job says. With --depfile, a name the dependency file cannot hold, or a
// dependency file that is an input, is refused before anything is written (throws
// EFCreateError); the file is written only after the package is in place.
BuildJobResult RunBuildJob(const BuildJob& job, const PackedPaths& list, BuildResources resources,
                           const BuildJobRun& run);

}  // namespace tessor::cli
