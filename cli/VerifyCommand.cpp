/*
 * Checks one package and reports in two stages: a line for each problem as the verifier finds it,
 * then a single verdict line. Execute parses the arguments, gathers what the package is to be
 * compared with (a password, a project's files, both or neither) and only then opens the package
 * and hands everything to PackageVerifier. Problems and verdict go to out, input failures to err,
 * and the exit status tells a damaged package from input that could not be read.
 */
#include "cli/VerifyCommand.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/CommandLine.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/PasswordOptions.h"
#include "cli/TerminalText.h"
#include "core/base/Exception.h"
#include "core/io/FileByteSource.h"
#include "core/io/StopSignalWatcher.h"
#include "core/verify/PackageVerifier.h"
#include "project/ProjectEntries.h"
#include "project/ProjectFile.h"

namespace tessor::cli {

// Execute's returns must keep to the exit statuses promised here, since scripts can tell damage
// from unreadable input only by them.
const char* const VerifyCommand::kHelp =
    "Usage: tessor-pak verify PACKAGE.tedf [--project PROJECT.tpk]\n"
    "                         [--password-file FILE | --password-stdin]\n"
    "Check a package: the header's flags, filler and item count are in range; every record\n"
    "is one complete zlib stream of exactly its compressed size that inflates, with a good\n"
    "Adler-32 checksum, to exactly its uncompressed size; the file ends with the last record.\n"
    "\n"
    "      --project P        also compare the records byte for byte, in order, with the\n"
    "                         files of project P that exist now (relative entries below\n"
    "                         P's folder)\n"
    "      --password-file F  also check that the stored digest is the MD5 of the password\n"
    "                         in F (its bytes without one trailing LF or CR LF)\n"
    "      --password-stdin   the same for the first line of standard input; on a\n"
    "                         terminal it is asked for, and not shown as it is typed\n"
    "  -h, --help             show this help and exit\n"
    "\n"
    "Prints one line per problem, with its offset and record, then a verdict.\n"
    "Exit status: 0 everything holds, 1 the package is damaged or differs, 2 wrong arguments\n"
    "or unreadable input, 128 + N stopped by signal N while the password was typed.\n";

// An empty stopSignal is replaced here, so Execute can call m_stopSignal without testing it.
VerifyCommand::VerifyCommand(std::istream& in, Terminals terminals, std::function<int()> stopSignal)
    : m_in(in),
      m_terminals(std::move(terminals)),
      m_stopSignal(stopSignal ? std::move(stopSignal) : StopSignalWatcher::Received) {}

int VerifyCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                           std::ostream& err) {
  ArgumentParser parser(WithPasswordOptions({{"project", 0, true}, {"help", 'h', false}}));
  // A value means the run is over before any checking, and is the exit status to return.
  if (const auto stop = ParseCommandLine(parser, args, {"verify", kHelp, "package file"}, out, err,
                                         m_terminals.err, [&] { CheckPasswordOptions(parser); })) {
    return *stop;
  }
  const std::string& path = parser.Operands().front();
  // Called from inside Verify, so problems appear while the package is still being read. Path and
  // problem text are escaped together, as a record's name may hold control characters just as the
  // path may.
  const auto print = [&](const VerificationProblem& problem) {
    out << TextForOutput(path + ": " + problem.Text(), m_terminals.out) << "\n";
  };

  const std::string shownPath = TextForOutput(path, m_terminals.out);
  Verification verification;
  try {
    // Read before the package is opened, so a user who stops at the prompt has started no check.
    // The prompt goes to err and leaves out to the results.
    GivenPassword password = ReadGivenPassword(parser, m_in, m_terminals.in, err, m_stopSignal);
    if (password.interrupted) {
      err << "tessor-pak verify: interrupted\n";
      // The signal's number is added to the base: SIGINT, number 2, gives 130.
      return kExitStoppedBySignal + m_stopSignal();
    }
    // Left empty without --project, which differs from a list with no lines: that one stands for a
    // project without entries and is still handed over for comparison.
    std::optional<std::vector<std::string>> projectLines;
    if (parser.Has("project")) {
      const std::string project = *parser.Value("project");
      projectLines = EntryFiles(ReadProjectFile(project), ProjectFolderOf(project));
    }
    const FileByteSource package(path);
    verification =
        PackageVerifier(std::move(password.text), std::move(projectLines)).Verify(package, print);
  } catch (const Exception& failure) {
    // Problems printed before the failure stay on out, but no verdict line follows them.
    return InputFailure(err, m_terminals.err, "verify", path, failure);
  }
  // Tested before Passed(), because this verdict gives no problem count.
  if (verification.notAPackage) {
    out << "FAILED: " << shownPath << " is damaged\n";
    return kExitProblems;
  }
  if (!verification.Passed()) {
    out << "FAILED: " << shownPath << ": " << verification.problems.size() << " problem(s)\n";
    return kExitProblems;
  }
  // The line names only the checks that were made, so a run without a password or project does not
  // seem to have covered them.
  out << "OK: " << shownPath << ": " << verification.recordCount << " record(s) intact"
      << (verification.passwordChecked ? ", password digest matches" : "")
      << (verification.projectCompared ? ", same as the project's files" : "") << "\n";
  return kExitOk;
}

}  // namespace tessor::cli
