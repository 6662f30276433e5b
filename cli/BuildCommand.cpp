#include "cli/BuildCommand.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "cli/ArgumentParser.h"
#include "cli/CliBuildHost.h"
#include "cli/CommandLine.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/ProgressBar.h"
#include "cli/StopSignals.h"
#include "cli/TerminalText.h"
#include "cli/UsageError.h"
#include "core/BuildReport.h"
#include "core/CacheFolder.h"
#include "core/DefaultPassword.h"
#include "core/Errors.h"
#include "core/PackageBuilder.h"
#include "core/PasswordFile.h"
#include "core/RandomGenerator.h"
#include "project/FileList.h"
#include "project/ProjectFile.h"

namespace tessor::cli {

const char* const BuildCommand::kHelp =
    "Usage: tessor-pak build PROJECT.tpk -o PACKAGE.tedf [OPTION]...\n"
    "Build a package from the files listed in a project file, in list order.\n"
    "\n"
    "  -o, --output PACKAGE   write the package here (replaced only when the build completes)\n"
    "      --use-password     record the password option as on\n"
    "      --use-crypt        record the cryptography option as on\n"
    "      --password-file F  the password is F's bytes without one trailing LF or CR LF\n"
    "      --password-stdin   the password is the first line of standard input\n"
    "      --autosave         afterwards, save the project into the data folder, named\n"
    "                         after the package (see below)\n"
    "  -j, --jobs N           compress on N threads (1 to 256; default: one per core);\n"
    "                         the package is the same byte for byte for every N\n"
    "      --seed N           seed the random header fields with N (0 to 4294967295), so\n"
    "                         builds of the same inputs are byte-identical\n"
    "      --no-cache         neither use nor keep the record cache (see below)\n"
    "      --quiet            no progress bar\n"
    "      --help             show this help and exit\n"
    "\n"
    "Without --password-file or --password-stdin the password is the default password:\n"
    "the file tessor/default-password under $XDG_CONFIG_HOME (else ~/.config), without one\n"
    "trailing newline, cut to 32 bytes; empty when the file does not exist. The password's\n"
    "MD5 digest is stored in every package, whether or not --use-password is given.\n"
    "\n"
    "A completed build remembers, in tessor/ under $XDG_CACHE_HOME (else ~/.cache), where\n"
    "each record of the package lies and a SHA-256 digest of its source. The next build to\n"
    "the same path copies the record of every source whose bytes are unchanged from the\n"
    "package it replaces, as long as that package is still the very file written (same\n"
    "device, inode, size and modification time); the result is the same bytes a full build\n"
    "makes. A cache that cannot be written gives a warning and changes nothing else.\n"
    "\n"
    "The data folder is the folder data beside tessor-pak when there is one (a build\n"
    "tree, a portable copy); otherwise tessor-pak-editor/data under $XDG_DATA_HOME (else\n"
    "~/.local/share), made when --autosave first needs it. The editor uses the same.\n"
    "\n"
    "The build report goes to standard output: each missing file's path, then the summary\n"
    "line, or the failure line. A progress bar goes to standard error when it is a terminal.\n"
    "\n"
    "Exit status: 0 built with no missing file, 1 built with missing files, 2 the build\n"
    "failed, the list was empty or the arguments were wrong, 128 + N stopped by signal N\n"
    "(130 Ctrl-C, 143 SIGTERM, 129 SIGHUP; the previous package, if any, is left as it was).\n";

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

unsigned CoresOfThisMachine() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

std::uint32_t ParseSeed(const std::string& text) {
  std::uint32_t seed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw UsageError("--seed needs a whole number from 0 to 4294967295, not '" + text + "'");
  }
  return seed;
}

// The first line of standard input, without its CR LF or LF. No line at all (a closed or empty
// input, as a missing CI secret gives) is an error rather than an empty password; an empty
// line is an explicit empty password.
std::string ReadPasswordLine(std::istream& in) {
  std::string line;
  char c = 0;
  bool gotAny = false;
  while (in.get(c)) {
    gotAny = true;
    if (c == '\n') {
      break;
    }
    if (line.size() == kMaxPasswordSourceBytes) {
      throw EReadError("The password on standard input is longer than " +
                       std::to_string(kMaxPasswordSourceBytes) + " bytes");
    }
    line += c;
  }
  if (!gotAny) {
    throw EReadError("No password on standard input: give an empty line for an empty password");
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return line;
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

BuildCommand::BuildCommand(std::istream& in, DataFolder dataFolder, bool errIsTerminal,
                           std::function<int()> stopSignal, bool outIsTerminal)
    : m_in(in),
      m_dataFolder(std::move(dataFolder)),
      m_errIsTerminal(errIsTerminal),
      m_outIsTerminal(outIsTerminal),
      m_stopSignal(stopSignal ? std::move(stopSignal) : StopSignals::Received) {}

int BuildCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
  ArgumentParser parser({{"output", 'o', true},
                         {"use-password", 0, false},
                         {"use-crypt", 0, false},
                         {"password-file", 0, true},
                         {"password-stdin", 0, false},
                         {"autosave", 0, false},
                         {"seed", 0, true},
                         {"jobs", 'j', true},
                         {"no-cache", 0, false},
                         {"quiet", 0, false},
                         {"help", 0, false}});
  BuildSettings settings;
  std::optional<std::uint32_t> seed;
  BuildResources resources;
  resources.workers = CoresOfThisMachine();
  const auto checkRules = [&] {
    if (!parser.Has("output") || parser.Value("output")->empty()) {
      throw UsageError("missing -o PACKAGE");
    }
    if (parser.Has("password-file") && parser.Has("password-stdin")) {
      throw UsageError("give --password-file or --password-stdin, not both");
    }
    if (parser.Has("seed")) {
      seed = ParseSeed(*parser.Value("seed"));
    }
    if (parser.Has("jobs")) {
      resources.workers = ParseJobs(*parser.Value("jobs"));
    }
  };
  if (const auto stop =
          ParseCommandLine(parser, args, {"build", kHelp, "project file"}, out, err, checkRules)) {
    return *stop;
  }
  settings.packagePath = *parser.Value("output");
  settings.usePassword = parser.Has("use-password");
  settings.useCryptography = parser.Has("use-crypt");
  settings.autosave = parser.Has("autosave");
  if (!parser.Has("no-cache")) {
    resources.recordCacheFolder =
        CacheFolder::DefaultPath(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
  }

  FileList list;
  try {
    if (parser.Has("password-file")) {
      settings.password = ReadPasswordFile(*parser.Value("password-file"));
    } else if (parser.Has("password-stdin")) {
      settings.password = ReadPasswordLine(m_in);
    } else {
      settings.password = ReadDefaultPassword();
    }
    list.ReplacePaths(ReadProjectFile(parser.Operands().front()));
  } catch (const Exception& failure) {
    return InputFailure(err, "build", {}, failure);
  }

  BuildReport report;
  RandomGenerator generator(seed ? RandomGenerator::FixedSeed(*seed)
                                 : RandomGenerator::SeedSource(RandomGenerator::ClockSeed));
  std::optional<ProgressBar> progress;
  if (m_errIsTerminal && !parser.Has("quiet")) {
    progress.emplace(err, list);
  }
  const auto interrupted = [this] { return m_stopSignal() != 0; };
  CliBuildHost host(settings, m_dataFolder, list, progress ? &*progress : nullptr, interrupted,
                    err);
  const BuildOutcome outcome = PackageBuilder(list, report, host, generator, resources).Run();
  progress.reset();
  if (outcome.kind == BuildOutcome::Kind::kInterrupted) {
    err << "tessor-pak build: interrupted; " << settings.packagePath << " left as it was\n";
    return kExitStoppedBySignal + m_stopSignal();
  }
  for (const std::string& line : report.Lines()) {
    out << TextForOutput(line, m_outIsTerminal) << '\n';
  }
  out.flush();
  return StatusOf(outcome);
}

}  // namespace tessor::cli
