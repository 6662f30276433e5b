/*
 * Turns the options that build and watch share into a BuildJob, and runs such a job over a list of
 * paths. ReadBuildJob checks the options by themselves; the two InputThatIs functions compare the
 * job's own paths with one another; RunBuildJob does the work. The caller supplies the list, and
 * fills in the password, between reading and running. Within a run the refusals come first, then
 * the build, then the dependency file.
 */
#include "cli/BuildJob.h"

#include <charconv>
#include <utility>

#include "cli/DependencyFile.h"
#include "cli/PasswordOptions.h"
#include "cli/SourceDateEpoch.h"
#include "cli/UsageError.h"
#include "core/base/Errors.h"
#include "core/base/FailureDescription.h"
#include "core/base/RandomGenerator.h"
#include "core/io/WriteTarget.h"
#include "core/packaging/BuildReport.h"
#include "core/packaging/PackageBuild.h"
#include "project/ProjectEntries.h"

namespace tessor::cli {
namespace {

// from_chars skips no spaces and stops at the first character that is not a digit, so the whole
// text counts only if end reaches its end: "8x" yields 8 but stops at the x and is refused. "0"
// and "257" parse and then fail the range.
unsigned ParseJobs(const std::string& text) {
  unsigned jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || jobs < 1 ||
      jobs > 256) {
    throw UsageError("--jobs needs a whole number from 1 to 256, not '" + text + "'");
  }
  return jobs;
}

// The message takes its choices from CompressorNamesJoined, so no list of names has to be kept
// here.
Compressor ParseCompressor(const std::string& text) {
  const std::optional<Compressor> compressor = CompressorNamed(text);
  if (!compressor) {
    throw UsageError("--compressor needs " + CompressorNamesJoined("or") + ", not '" + text + "'");
  }
  return *compressor;
}

// The 32-bit type sets the upper limit: 4294967296 makes from_chars report an error, so no range
// test is needed as in ParseJobs. Zero is a valid seed, distinct from an unset one.
std::uint32_t ParseSeed(const std::string& text) {
  std::uint32_t seed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw UsageError("--seed needs a whole number from 0 to 4294967295, not '" + text + "'");
  }
  return seed;
}

// The package depends on what the build read: the project, the password file and every listed
// file, a missing one too, so that its appearing rebuilds the package.
std::vector<std::string> Prerequisites(const BuildJob& job, const PackedPaths& list) {
  std::vector<std::string> files;
  // A project read from standard input has no path to depend on, so a change to it cannot be
  // expressed in the dependency file.
  if (job.project != "-") {
    files.push_back(job.project);
  }
  if (job.passwordFile) {
    files.push_back(*job.passwordFile);
  }
  for (std::string& file : EntryFiles(list.Paths(), job.settings.sourceFolder)) {
    files.push_back(std::move(file));
  }
  return files;
}

// Compares through WriteTarget, not by text, and must run before the build: writing the dependency
// file over one of these would destroy an input of the package.
void RefuseDepfileOverSources(const std::string& depfile, const std::vector<std::string>& files) {
  const WriteTarget target(depfile);
  for (const std::string& file : files) {
    if (target.IsReadBy(file)) {
      throw CannotCreateFile(depfile, "It is \"" + file + "\", which the package depends on");
    }
  }
}

}  // namespace

// The caller's own options stay in front and the shared ones follow. ReadBuildJob looks the shared
// ones up by these same names, so a renamed option must change in both places.
std::vector<OptionSpec> WithBuildJobOptions(std::vector<OptionSpec> options) {
  for (OptionSpec option : WithPasswordOptions({{"output", 'o', true},
                                                {"use-password", 0, false},
                                                {"use-crypt", 0, false},
                                                {"seed", 0, true},
                                                {"jobs", 'j', true},
                                                {"compressor", 0, true},
                                                {"no-cache", 0, false},
                                                {"strict", 0, false},
                                                {"depfile", 0, true}})) {
    options.push_back(std::move(option));
  }
  return options;
}

// Expects a parser that has already parsed options made by WithBuildJobOptions and holds at least
// one operand, since front() is taken unchecked. It does not look for outputs that overwrite
// inputs; that is left to the InputThatIs functions.
BuildJob ReadBuildJob(const ArgumentParser& parser, const char* sourceDateEpoch) {
  BuildJob job;
  if (!parser.Has("output") || parser.Value("output")->empty()) {
    throw UsageError("missing -o PACKAGE");
  }
  if (*parser.Value("output") == "-") {
    // The writer goes back to fill in each record's size: a pipe cannot take that.
    throw UsageError(
        "-o -: a package needs a seekable file, not standard output; name a file (./- for "
        "one called '-')");
  }
  CheckPasswordOptions(parser);
  job.project = parser.Operands().front();
  if (job.project == "-" && parser.Has("password-stdin")) {
    throw UsageError("the project ('-') and --password-stdin cannot both be standard input");
  }
  if (parser.Has("depfile")) {
    job.depfile = *parser.Value("depfile");
    if (job.depfile->empty() || *job.depfile == "-") {
      throw UsageError("--depfile needs a file to write, not '" + *job.depfile + "'");
    }
  }
  // --seed wins, so a value of the variable that it replaces is not even looked at.
  job.seed = parser.Has("seed") ? ParseSeed(*parser.Value("seed"))
                                : SeedFromSourceDateEpoch(sourceDateEpoch);
  if (parser.Has("jobs")) {
    job.choices.workers = ParseJobs(*parser.Value("jobs"));
  }
  if (parser.Has("compressor")) {
    job.choices.compressor = ParseCompressor(*parser.Value("compressor"));
  }
  job.choices.recordCache = !parser.Has("no-cache");
  job.strict = parser.Has("strict");
  job.passwordFile = parser.Value("password-file");
  job.settings.packagePath = *parser.Value("output");
  // Listed entries are resolved against the project's folder; a project from standard input has
  // none, so the folder stays empty.
  job.settings.sourceFolder = job.project == "-" ? std::string() : ProjectFolderOf(job.project);
  job.settings.usePassword = parser.Has("use-password");
  job.settings.useCryptography = parser.Has("use-crypt");
  return job;
}

// Checks the project, the password file and the dependency file in that order and names only the
// first match. With package "a.pak", a project given as "a.pak" yields "the project file"; one
// given as "./a.pak" that proves to be the same file yields "the project file ./a.pak".
std::optional<std::string> InputThatIsTheOutput(const BuildJob& job) {
  const std::string& package = job.settings.packagePath;
  const WriteTarget output(package);
  // Named when spelled otherwise than the output (a link, another path to it).
  const auto named = [&](const std::string& what, const std::string& path) {
    return path == package ? what : what + " " + path;
  };
  if (job.project != "-" && output.IsReadBy(job.project)) {
    return named("the project file", job.project);
  }
  if (job.passwordFile && output.IsReadBy(*job.passwordFile)) {
    return named("the password file", *job.passwordFile);
  }
  if (job.depfile && output.IsReadBy(*job.depfile)) {
    return named("the dependency file", *job.depfile);
  }
  return std::nullopt;
}

// A clash between the dependency file and the package is not looked for here, because
// InputThatIsTheOutput covers that pair.
std::optional<std::string> InputThatIsTheDependencyFile(const BuildJob& job) {
  if (!job.depfile) {
    return std::nullopt;
  }
  const WriteTarget depfile(*job.depfile);
  if (job.project != "-" && depfile.IsReadBy(job.project)) {
    return "the project file";
  }
  if (job.passwordFile && depfile.IsReadBy(*job.passwordFile)) {
    return "the password file";
  }
  return std::nullopt;
}

BuildJobResult RunBuildJob(const BuildJob& job, const PackedPaths& list, BuildResources resources,
                           const BuildJobRun& run) {
  BuildJobResult result;
  std::string depfileText;
  // The text is composed before the build, so a name that cannot be written in it throws while the
  // old package is still untouched.
  if (job.depfile) {
    const std::vector<std::string> files = Prerequisites(job, list);
    RefuseDepfileOverSources(*job.depfile, files);
    depfileText = DependencyFileText(*job.depfile, job.settings.packagePath, files);
  }
  if (job.strict) {
    result.refused = UnusableEntries(list, job.settings.sourceFolder);
    // Returning here leaves the report as it was constructed, with refused telling the caller why
    // the kind is kFailed.
    if (!result.refused.empty()) {
      result.outcome.kind = BuildOutcome::Kind::kFailed;
      return result;
    }
    // A file gone between that look and its step still keeps the previous package.
    resources.missingItemsFail = true;
  }
  BuildReport report;
  // The spool must be in place before lines are passed to it, and spareFolder must be read before
  // resources is moved into the build below. The lambda holds result by reference, which is sound
  // because result outlives report.
  result.report = ReportSpool(resources.spareFolder);
  report.PassLinesTo(
      [&result](std::string line, std::string, std::string) { result.report.Add(line); });
  // A given seed makes the generator start from the same state on every run; otherwise the clock
  // supplies it.
  RandomGenerator generator(job.seed ? RandomGenerator::FixedSeed(*job.seed)
                                     : RandomGenerator::SeedSource(RandomGenerator::ClockSeed));
  CliBuildHost host(job.settings, run.dataFolder, list, run.progress, run.interrupted, run.err,
                    run.errIsTerminal);
  PackageBuild build(list, report, host, generator, std::move(resources));
  result.outcome = RunBuild(build);
  report.PassOn();
  // Without a new package the dependency file is left as it was. A failure to write it does not
  // undo the build: outcome stays as it is and the reason goes into depfileFailure. Only Exception
  // is caught, so anything else still reaches the caller.
  if (job.depfile && result.outcome.packageWritten) {
    try {
      WriteDependencyFile(*job.depfile, depfileText);
    } catch (const Exception&) {
      result.depfileFailure = FailureInWords(DescribeFailure(std::current_exception()));
    }
  }
  return result;
}

}  // namespace tessor::cli
