#include "cli/BuildCommand.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/CliBuildHost.h"
#include "cli/CommandLine.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/OutcomeSentence.h"
#include "cli/PasswordOptions.h"
#include "cli/ProgressBar.h"
#include "cli/TerminalText.h"
#include "cli/UsageError.h"
#include "core/base/Errors.h"
#include "core/base/RandomGenerator.h"
#include "core/format/Compressor.h"
#include "core/io/StopSignalWatcher.h"
#include "core/io/WriteTarget.h"
#include "core/packaging/BuildReport.h"
#include "core/packaging/PackageBuild.h"
#include "project/FileList.h"
#include "project/ProjectEntries.h"
#include "project/ProjectFile.h"
#include "project/policy/PolicyBuildResources.h"

namespace tessor::cli {

const char* const BuildCommand::kHelp =
    "Usage: tessor-pak build PROJECT.tpk -o PACKAGE.tedf [OPTION]...\n"
    "Build a package from the files listed in a project file, in list order. Relative\n"
    "entries name files below the project file's folder. PROJECT '-' reads the project\n"
    "from standard input; its relative entries name files below the working folder.\n"
    "\n"
    "  -o, --output PACKAGE   write the package here (replaced only when the build completes;\n"
    "                         never the project, the password file or a listed source, and\n"
    "                         not standard output: a package needs a seekable file)\n"
    "      --use-password     record the password option as on\n"
    "      --use-crypt        record the cryptography option as on\n"
    "      --password-file F  the password is F's bytes without one trailing LF or CR LF\n"
    "      --password-stdin   the password is the first line of standard input; on a\n"
    "                         terminal it is asked for, and not shown as it is typed\n"
    "      --autosave         afterwards, save the project into the data folder, named\n"
    "                         after the package (see below)\n"
    "  -j, --jobs N           compress on N threads (1 to 256; default: one per core);\n"
    "                         the package is the same byte for byte for every N\n"
    "      --compressor C     zlib (default: zlib level 9), fast (libdeflate level 6,\n"
    "                         several times faster, a little larger) or smallest\n"
    "                         (libdeflate level 12, smaller); any zlib reads all three\n"
    "      --seed N           seed the random header fields with N (0 to 4294967295), so\n"
    "                         builds of the same inputs are byte-identical\n"
    "      --no-cache         neither use nor keep the record cache (see below)\n"
    "      --quiet            no progress line\n"
    "  -h, --help             show this help and exit\n"
    "\n"
    "Without --password-file or --password-stdin the password is the default password:\n"
    "the file tessor/default-password under $XDG_CONFIG_HOME (else ~/.config), without one\n"
    "trailing newline, cut after 32 characters (UTF-8; never inside a character); empty\n"
    "when the file does not exist. The password's MD5 digest is stored in every package,\n"
    "whether or not --use-password is given.\n"
    "\n"
    "Without --compressor the compressor is the one named in the file tessor/compressor\n"
    "under $XDG_CONFIG_HOME (else ~/.config), which the editor reads too; zlib when the\n"
    "file does not exist. Sources over 120 MiB are compressed by zlib in pieces (fast: level\n"
    "6, smallest: level 9), so memory stays bounded.\n"
    "\n"
    "A completed build remembers, in tessor/ under $XDG_CACHE_HOME (else ~/.cache), where\n"
    "each record of the package lies and a SHA-256 digest of its source. The next build to\n"
    "the same path copies the record of every source whose bytes are unchanged from the\n"
    "package it replaces, as long as that package is still the very file written (same\n"
    "device, inode, size and modification time); the result is the same bytes a full build\n"
    "makes. A cache that cannot be written, or that is there but cannot be read or is\n"
    "damaged, gives a warning and changes nothing else. The caches are kept within\n"
    "256 MiB and 90 days unused ('tessor-pak cache --help').\n"
    "\n"
    "The data folder is the folder data beside tessor-pak when there is one (a build\n"
    "tree, a portable copy); otherwise tessor-pak-editor/data under $XDG_DATA_HOME (else\n"
    "~/.local/share), made when --autosave first needs it. The editor uses the same. The\n"
    "saved project names each relative entry by an absolute path.\n"
    "\n"
    "The build report goes to standard output: each missing file's entry as the project\n"
    "writes it, then the summary line, or the failure line. A build with missing files or a\n"
    "failure also says so in one sentence on standard error. A progress line, fitted to the\n"
    "terminal's width, goes to standard error when it is a terminal.\n"
    "\n"
    "Exit status: 0 built with no missing file, 1 built with missing files, 2 the build\n"
    "failed, the list was empty, the output was an input or the arguments were wrong,\n"
    "128 + N stopped by signal N (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP; the previous\n"
    "package, if any, is left as it was).\n";

namespace {

unsigned ParseJobs(const std::string& text) {
  unsigned jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || jobs < 1 ||
      jobs > 256) {
    throw UsageError("--jobs needs a whole number from 1 to 256, not '" + text + "'");
  }
  return jobs;
}

Compressor ParseCompressor(const std::string& text) {
  const std::optional<Compressor> compressor = CompressorNamed(text);
  if (!compressor) {
    throw UsageError("--compressor needs " + CompressorNamesJoined("or") + ", not '" + text + "'");
  }
  return *compressor;
}

std::uint32_t ParseSeed(const std::string& text) {
  std::uint32_t seed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw UsageError("--seed needs a whole number from 0 to 4294967295, not '" + text + "'");
  }
  return seed;
}

int StatusOf(const BuildOutcome& outcome) {
  switch (outcome.kind) {
    case BuildOutcome::Kind::kCompleted:
      return outcome.missingItems == 0 ? kExitOk : kExitProblems;
    case BuildOutcome::Kind::kNotStarted:   // an empty list writes no package
    case BuildOutcome::Kind::kInterrupted:  // told by the signal's own status instead
    case BuildOutcome::Kind::kCancelled:
    case BuildOutcome::Kind::kFailed:
      break;
  }
  return kExitFailure;
}

}  // namespace

BuildCommand::BuildCommand(std::istream& in, ProgramPolicy policy, Terminals terminals,
                           std::function<int()> stopSignal)
    : m_in(in),
      m_policy(std::move(policy)),
      m_terminals(std::move(terminals)),
      m_stopSignal(stopSignal ? std::move(stopSignal) : StopSignalWatcher::Received) {}

std::optional<std::string> BuildCommand::InputThatIsTheOutput(const ArgumentParser& parser) const {
  const WriteTarget output(*parser.Value("output"));
  const std::string& project = parser.Operands().front();
  // Named when spelled otherwise than the output (a link, another path to it).
  const auto named = [&](const std::string& what, const std::string& path) {
    return path == *parser.Value("output") ? what : what + " " + path;
  };
  if (project != "-" && output.IsReadBy(project)) {
    return named("the project file", project);
  }
  if (parser.Has("password-file") && output.IsReadBy(*parser.Value("password-file"))) {
    return named("the password file", *parser.Value("password-file"));
  }
  return std::nullopt;
}

int BuildCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
  ArgumentParser parser(WithPasswordOptions({{"output", 'o', true},
                                             {"use-password", 0, false},
                                             {"use-crypt", 0, false},
                                             {"autosave", 0, false},
                                             {"seed", 0, true},
                                             {"jobs", 'j', true},
                                             {"compressor", 0, true},
                                             {"no-cache", 0, false},
                                             {"quiet", 0, false},
                                             {"help", 'h', false}}));
  BuildSettings settings;
  std::optional<std::uint32_t> seed;
  BuildChoices choices;
  const auto checkRules = [&] {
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
    if (parser.Operands().front() == "-" && parser.Has("password-stdin")) {
      throw UsageError("the project ('-') and --password-stdin cannot both be standard input");
    }
    if (parser.Has("seed")) {
      seed = ParseSeed(*parser.Value("seed"));
    }
    if (parser.Has("jobs")) {
      choices.workers = ParseJobs(*parser.Value("jobs"));
    }
    if (parser.Has("compressor")) {
      choices.compressor = ParseCompressor(*parser.Value("compressor"));
    }
  };
  if (const auto stop = ParseCommandLine(parser, args, {"build", kHelp, "project file"}, out, err,
                                         m_terminals.err, checkRules)) {
    return *stop;
  }
  const std::string& project = parser.Operands().front();
  const bool projectOnInput = project == "-";
  settings.packagePath = *parser.Value("output");
  settings.sourceFolder = projectOnInput ? std::string() : ProjectFolderOf(project);
  settings.usePassword = parser.Has("use-password");
  settings.useCryptography = parser.Has("use-crypt");
  settings.autosave = parser.Has("autosave");
  choices.recordCache = !parser.Has("no-cache");
  // Before anything is read, so nobody types a password for a build that cannot run; the
  // listed sources are the builder's to check, once the list is read.
  if (const std::optional<std::string> input = InputThatIsTheOutput(parser)) {
    SayOnError(err, m_terminals.err, "build",
               "cannot write the package to " + settings.packagePath + ": it is " + *input +
                   "; nothing written");
    return kExitFailure;
  }

  FileList list;
  BuildResources resources;
  try {
    GivenPassword given = ReadGivenPassword(parser, m_in, m_terminals.in, err, m_stopSignal);
    if (given.interrupted) {
      err << "tessor-pak build: interrupted; nothing written\n";
      return kExitStoppedBySignal + m_stopSignal();
    }
    settings.password = given.text ? std::move(*given.text) : m_policy.DefaultPassword();
    resources = BuildResourcesFor(m_policy, choices);
    list.ReplacePaths(projectOnInput ? ReadProjectStream(m_in) : ReadProjectFile(project));
  } catch (const Exception& failure) {
    return InputFailure(err, m_terminals.err, "build", {}, failure);
  }

  BuildReport report;
  RandomGenerator generator(seed ? RandomGenerator::FixedSeed(*seed)
                                 : RandomGenerator::SeedSource(RandomGenerator::ClockSeed));
  std::optional<ProgressBar> progress;
  if (m_terminals.err && !parser.Has("quiet")) {
    progress.emplace(err, list, settings.sourceFolder, m_terminals.errColumns);
  }
  const auto interrupted = [this] { return m_stopSignal() != 0; };
  CliBuildHost host(settings, m_policy.dataFolder, list, progress ? &*progress : nullptr,
                    interrupted, err, m_terminals.err);
  PackageBuild build(list, report, host, generator, resources);
  const BuildOutcome outcome = RunBuild(build);
  progress.reset();
  if (outcome.kind == BuildOutcome::Kind::kInterrupted) {
    SayOnError(err, m_terminals.err, "build",
               "interrupted; " + settings.packagePath + " left as it was");
    return kExitStoppedBySignal + m_stopSignal();
  }
  for (const std::string& line : report.Lines()) {
    out << TextForOutput(line, m_terminals.out) << '\n';
  }
  out.flush();
  // Said apart from the report, so that a person sees it when the report goes to a file.
  const std::string sentence = OutcomeSentence(outcome, list.Count());
  if (!sentence.empty()) {
    SayOnError(err, m_terminals.err, "build", sentence);
  }
  return StatusOf(outcome);
}

}  // namespace tessor::cli
