/*
 * Runs the build command from its arguments to its exit status. Execute turns the options into a
 * job, refuses an output or dependency file that is also an input, reads the password and then the
 * project list, and hands them to RunBuildJob. The result is then told twice: the report lines go
 * to out, and the sentences meant for a person go to err. The checks come in order of cost, and
 * each one that fails returns at once, so later steps can rely on the earlier ones. The stop
 * signal is asked for while the password is read, during the build and when a status is made from
 * it.
 */
#include "cli/BuildCommand.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/BuildJob.h"
#include "cli/CommandLine.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/OutcomeSentence.h"
#include "cli/PasswordOptions.h"
#include "cli/ProgressBar.h"
#include "cli/TerminalText.h"
#include "core/base/Errors.h"
#include "core/base/FailureDescription.h"
#include "core/io/StopSignalWatcher.h"
#include "project/PackedPaths.h"
#include "project/ProjectFile.h"
#include "project/policy/PolicyBuildResources.h"

namespace tessor::cli {

// The exit statuses promised at the end come from StatusOf, SayRefused and the early returns of
// Execute, so a change to one side needs the same change on the other.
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
    "      --strict           every listed file or no package: name each missing or\n"
    "                         unreadable entry with its row, write nothing, exit 1\n"
    "      --depfile FILE     once the package is in place, write FILE: a Make rule\n"
    "                         making it depend on the project, the password file and\n"
    "                         every listed file, for make and ninja (see below)\n"
    "      --quiet            no progress line\n"
    "  -h, --help             show this help and exit\n"
    "\n"
    "Without --password-file or --password-stdin the password is the default password:\n"
    "the file tessor/default-password under $XDG_CONFIG_HOME (else ~/.config), without one\n"
    "trailing newline, cut after 32 characters (UTF-8; never inside a character); empty\n"
    "when the file does not exist. The password's MD5 digest is stored in every package,\n"
    "whether or not --use-password is given.\n"
    "\n"
    "Without --seed, SOURCE_DATE_EPOCH seeds the build when set: the seed is its value\n"
    "modulo 2^32, so a build server setting it gets byte-identical packages; a value that\n"
    "is not a non-negative decimal integer is refused (exit status 2).\n"
    "\n"
    "--depfile escapes a space as '\\ ', '#' as '\\#', ':' as '\\:' and '$' as '$$', and\n"
    "gives each file an empty rule of its own (as gcc -MP), so a removed file builds the\n"
    "package again instead of stopping make; a name that make and ninja cannot both read\n"
    "back is refused before anything is written.\n"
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
    "package, if any, is left as it was). With --strict, 1 is also a missing or unreadable\n"
    "file that kept the package from being written.\n";

namespace {

// strict: the build was asked to fail at a missing file, so the first one it met ended it.
int StatusOf(const BuildOutcome& outcome, bool strict) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a new kind is added. A completed build with 3 missing items gives kExitProblems; the same
  // build with none gives kExitOk.
  switch (outcome.kind) {
    case BuildOutcome::Kind::kCompleted:
      return outcome.missingItems == 0 ? kExitOk : kExitProblems;
    case BuildOutcome::Kind::kFailed:
      // A file gone after --strict's look is still a missing file.
      return strict && outcome.missingItems > 0 ? kExitProblems : kExitFailure;
    case BuildOutcome::Kind::kNotStarted:   // an empty list writes no package
    case BuildOutcome::Kind::kInterrupted:  // told by the signal's own status instead
    case BuildOutcome::Kind::kCancelled:
      break;
  }
  return kExitFailure;
}

}  // namespace

// The input stream is held by reference and must outlive the command. An empty stopSignal or
// sourceDateEpoch is replaced by the process's own source, so the rest of the class calls both
// without testing them.
BuildCommand::BuildCommand(std::istream& in, ProgramPolicy policy, Terminals terminals,
                           std::function<int()> stopSignal,
                           std::function<const char*()> sourceDateEpoch)
    : m_in(in),
      m_policy(std::move(policy)),
      m_terminals(std::move(terminals)),
      m_stopSignal(stopSignal ? std::move(stopSignal) : StopSignalWatcher::Received),
      m_sourceDateEpoch(sourceDateEpoch ? std::move(sourceDateEpoch) : [] {
        // The environment is read when the function is called, during Execute, and not when the
        // command is constructed. The result is null when the variable is not set.
        return static_cast<const char*>(std::getenv("SOURCE_DATE_EPOCH"));
      }) {}

// Returns the exit status for the process. Failures of type Exception in the three try blocks
// become a message and a status; other exception types pass through to the caller.
int BuildCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
  // Only the options that belong to this command alone are listed here; WithBuildJobOptions
  // supplies the rest. A 0 in the second place means that the option has no short name.
  ArgumentParser parser(
      WithBuildJobOptions({{"autosave", 0, false}, {"quiet", 0, false}, {"help", 'h', false}}));
  BuildJob job;
  // ReadBuildJob needs the parsed options, so it is handed to ParseCommandLine as a callback
  // instead of being called here. Until it has run, job holds only its defaults.
  const auto checkRules = [&] { job = ReadBuildJob(parser, m_sourceDateEpoch()); };
  // A value means that the command is over, and it is the exit status; without one, execution goes
  // on with the job.
  if (const auto stop = ParseCommandLine(parser, args, {"build", kHelp, "project file"}, out, err,
                                         m_terminals.err, checkRules)) {
    return *stop;
  }
  // This must follow the parse: checkRules assigns the whole job and would overwrite a setting
  // made earlier.
  job.settings.autosave = parser.Has("autosave");
  // Before anything is read, so nobody types a password for a build that cannot run; the
  // listed sources are the builder's to check, once the list is read.
  if (const std::optional<std::string> input = InputThatIsTheOutput(job)) {
    SayOnError(err, m_terminals.err, "build",
               "cannot write the package to " + job.settings.packagePath + ": it is " + *input +
                   "; nothing written");
    return kExitFailure;
  }
  // The message dereferences job.depfile, so this relies on a result being given only when a
  // dependency file was asked for.
  if (const std::optional<std::string> input = InputThatIsTheDependencyFile(job)) {
    SayOnError(err, m_terminals.err, "build",
               "cannot write the dependency file to " + *job.depfile + ": it is " + *input +
                   "; nothing written");
    return kExitFailure;
  }

  // Both are declared outside the try block because the build below needs them, and the handler
  // there tells a different story from the one here: this one covers reading the inputs, that one
  // a build refused before it began.
  PackedPaths list;
  BuildResources resources;
  try {
    GivenPassword given = ReadGivenPassword(parser, m_in, m_terminals.in, err, m_stopSignal);
    // The user may stop the command while it waits for the password. Nothing has been written at
    // this point, and the status is built from the signal's number.
    if (given.interrupted) {
      err << "tessor-pak build: interrupted; nothing written\n";
      return kExitStoppedBySignal + m_stopSignal();
    }
    // A password that was given but is empty still counts as given and stays empty. The default is
    // looked up only when none was given, and inside the try block, so that a failure to read it
    // is reported like that of other inputs.
    job.settings.password = given.text ? std::move(*given.text) : m_policy.DefaultPassword();
    resources = BuildResourcesFor(m_policy, job.choices);
    list = PackedPaths::FromProjectText(job.project == "-" ? ReadProjectStreamText(m_in)
                                                           : ReadProjectFileText(job.project));
  } catch (const Exception& failure) {
    return InputFailure(err, m_terminals.err, "build", {}, failure);
  }

  // It is optional for two reasons: without a terminal or with --quiet there is no bar, and
  // reset() can end it at a chosen moment, before other text is written to the same stream.
  std::optional<ProgressBar> progress;
  if (m_terminals.err && !parser.Has("quiet")) {
    progress.emplace(err, list, job.settings.sourceFolder, m_terminals.errColumns);
  }
  // Lets the build ask whether to stop; a signal number other than 0 means yes.
  const auto interrupted = [this] { return m_stopSignal() != 0; };
  BuildJobResult result;
  try {
    // The resources are moved into the build and must not be used afterwards. A null progress
    // pointer tells it that there is no bar.
    result = RunBuildJob(
        job, list, std::move(resources),
        {m_policy.dataFolder, progress ? &*progress : nullptr, interrupted, err, m_terminals.err});
  } catch (const Exception& failure) {
    // Refused before the build began: the dependency file cannot be written as asked.
    progress.reset();
    // std::current_exception yields the failure only while this handler runs, so the description
    // has to be made here.
    SayOnError(err, m_terminals.err, "build",
               "failed: " + MessageWithSystemText(DescribeFailure(std::current_exception())) +
                   "; nothing written");
    return kExitFailure;
  }
  // The bar shares err with the messages below, so it has to be gone before the first of them is
  // written.
  progress.reset();
  const BuildOutcome& outcome = result.outcome;
  // Tested before the outcome, because refused entries have their own messages and status and no
  // report is printed for them.
  if (!result.refused.empty()) {
    return SayRefused(result.refused, list.Count(), err);
  }
  // Returns before the report, so an interrupted build writes nothing to out. With the 128 named
  // in the help, SIGTERM, which is signal 15, gives 143.
  if (outcome.kind == BuildOutcome::Kind::kInterrupted) {
    SayOnError(err, m_terminals.err, "build",
               "interrupted; " + job.settings.packagePath + " left as it was");
    return kExitStoppedBySignal + m_stopSignal();
  }
  try {
    // Walking the report can itself fail, hence the separate try block. The build has ended by
    // then, and lines already printed stay printed. Each line passes through TextForOutput, which
    // is told whether out is a terminal.
    result.report.ForEach(
        [&](std::string_view line) { out << TextForOutput(line, m_terminals.out) << '\n'; });
  } catch (const Exception& failure) {
    return InputFailure(err, m_terminals.err, "build", {}, failure);
  }
  // Flushed first so that the report comes before the sentence on err when both streams go to the
  // same place.
  out.flush();
  // Said apart from the report, so that a person sees it when the report goes to a file.
  const std::string sentence = OutcomeSentence(outcome, list.Count());
  // An empty sentence means that there is nothing to add to the report.
  if (!sentence.empty()) {
    SayOnError(err, m_terminals.err, "build", sentence);
  }
  // This comes after the report and the sentence because the package is already in place. It
  // overrides the outcome's status: a completed build with 2 missing files would give
  // kExitProblems, but gives kExitFailure when the dependency file fails as well.
  if (!result.depfileFailure.empty()) {
    SayOnError(err, m_terminals.err, "build",
               "package written; then failed: " + result.depfileFailure);
    return kExitFailure;
  }
  return StatusOf(outcome, job.strict);
}

// Names each refused entry with its row, then sums them up in one line, and returns the status for
// a strict build that wrote nothing. Execute calls it only with a list that is not empty;
// itemCount is the size of the whole project list, not of the refused part.
int BuildCommand::SayRefused(const std::vector<UnusableEntry>& refused, std::int32_t itemCount,
                             std::ostream& err) const {
  std::int32_t missing = 0;
  for (const UnusableEntry& entry : refused) {
    missing += entry.missing ? 1 : 0;
    SayOnError(err, m_terminals.err, "build",
               "entry " + std::to_string(entry.row) + " " +
                   (entry.missing ? "missing: " + entry.entry
                                  : "cannot be read: " + entry.entry + ": " + entry.reason));
  }
  // An entry is either missing or unreadable, so the second count is what remains: 3 refused with
  // 2 missing leaves 1 unreadable.
  const std::int32_t unreadable = static_cast<std::int32_t>(refused.size()) - missing;
  // "2 of 20 files missing, 1 unreadable", as a build without --strict counts its missing files.
  const std::string files = itemCount == 1 ? " file " : " files ";
  // The first count named carries the "of N files". With no entry missing, the unreadable ones
  // take that place, as in "3 of 20 files unreadable"; a list of one gives "1 of 1 file missing".
  std::string counted =
      missing > 0
          ? std::to_string(missing) + " of " + std::to_string(itemCount) + files + "missing"
          : std::to_string(unreadable) + " of " + std::to_string(itemCount) + files + "unreadable";
  // Both counts must be above zero: with none missing, the unreadable ones have already been named
  // and would appear twice.
  if (missing > 0 && unreadable > 0) {
    counted += ", " + std::to_string(unreadable) + " unreadable";
  }
  SayOnError(err, m_terminals.err, "build", "--strict: " + counted + "; nothing written");
  return kExitProblems;
}

}  // namespace tessor::cli
