/*
 * Runs the diff: parses the arguments, reads and digests the old package and then the new one,
 * compares them, and prints the report as text or JSON. ReadPackage keeps a package open together
 * with its digests and throws when a problem was found in it, so the comparison does not start on
 * a damaged package. The stop signal is polled while digesting and looked at once more before the
 * comparison. A Damaged or an Exception thrown on the way ends in a catch block that returns
 * kExitFailure.
 */
#include "cli/DiffCommand.h"

#include <optional>
#include <sstream>
#include <string>

#include "cli/ArgumentParser.h"
#include "cli/CommandLine.h"
#include "cli/Diagnostics.h"
#include "cli/DiffReport.h"
#include "cli/ExitStatus.h"
#include "cli/OpenedPackage.h"
#include "core/base/Errors.h"
#include "core/base/FailureDescription.h"
#include "core/io/StopSignalWatcher.h"
#include "core/verify/EntryDigests.h"
#include "core/verify/PackageComparison.h"
#include "project/ProjectEntries.h"
#include "project/ProjectFile.h"
#include "project/ProjectNames.h"

namespace tessor::cli {

const char* const DiffCommand::kHelp =
    "Usage: tessor-pak diff OLD.tedf NEW.tedf [--project PROJECT.tpk] [--bytes] [--json]\n"
    "Compare two packages entry by entry, by the SHA-256 of each entry's inflated bytes:\n"
    "which entries changed (sizes before and after), were removed or added, and which runs\n"
    "only moved because an entry before them was removed or added. The same content stored\n"
    "as other bytes (another compressor) is said, but is no difference. The header's\n"
    "options, password digest and item count are compared too; the random filler is not.\n"
    "\n"
    "      --project P  name NEW's entries by the files of the project P that exist now,\n"
    "                   counting missing files as a build does\n"
    "      --bytes      also compare the header byte for byte (option flags, filler) and\n"
    "                   every entry's stored bytes and position\n"
    "      --json       print the same as one JSON document, its layout numbered by\n"
    "                   \"formatVersion\" (now 1)\n"
    "  -h, --help       show this help and exit\n"
    "\n"
    "Exit status: 0 the contents are the same, 1 they differ, 2 wrong arguments, unreadable\n"
    "input or a damaged package (said on standard error in the reader's words), 128 + N\n"
    "stopped by signal N.\n";

namespace {

// A package that cannot be compared: what the reader said about it.
struct Damaged {
  std::string message;
};

// Both packages and their entries, read in full; a damaged one throws Damaged.
struct ReadPackage {
  // The package must be declared before the entries: members are initialised in declaration order,
  // and digesting uses its reader and source.
  OpenedPackage package;
  std::vector<EntryDigest> entries;

  ReadPackage(const std::string& path, const std::function<int()>& stopSignal)
      : package(path),
        entries(DigestEntries(package.Reader(), package.Source(), DefaultDigestWorkers(),
                              [&stopSignal] { return stopSignal() != 0; })) {
    // The reader's own walk problem is looked at before those of the entries, so it is the one
    // told when both exist.
    if (package.Reader().WalkProblem()) {
      throw Damaged{path + ": " + package.Reader().WalkProblem()->Text()};
    }
    // The first entry with a problem ends the reading; later ones are not told.
    for (const EntryDigest& entry : entries) {
      if (entry.problem) {
        throw Damaged{path + ": " + entry.problem->Text()};
      }
    }
  }
};

}  // namespace

DiffCommand::DiffCommand(Terminals terminals, std::function<int()> stopSignal)
    : m_terminals(std::move(terminals)),
      m_stopSignal(stopSignal ? std::move(stopSignal) : StopSignalWatcher::Received) {}

int DiffCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& err) {
  ArgumentParser parser(
      {{"project", 0, true}, {"bytes", 0, false}, {"json", 0, false}, {"help", 'h', false}});
  if (const auto stop =
          ParseCommandLine(parser, args, {"diff", kHelp, "old package file", "new package file"},
                           out, err, m_terminals.err)) {
    return *stop;
  }
  // ParseCommandLine was given a name for the second operand, so it has gone through TwoOperands
  // before both are indexed here.
  const std::string& oldPath = parser.Operands()[0];
  const std::string& newPath = parser.Operands()[1];
  // Names the package being read, so that the catch below can put the right path before a format
  // error.
  std::string reading = oldPath;
  try {
    const ReadPackage before(oldPath, m_stopSignal);
    reading = newPath;
    const ReadPackage after(newPath, m_stopSignal);
    // Both packages are read now; a later failure, such as one from the project file, belongs to
    // neither path.
    reading.clear();
    // A signal may have cut the digesting short, leaving entries that must not be compared, so
    // this check comes before ComparePackages. Signal 2 gives exit status 130.
    if (const int signal = m_stopSignal(); signal != 0) {
      SayOnError(err, m_terminals.err, "diff", "stopped by signal " + std::to_string(signal));
      return kExitStoppedBySignal + signal;
    }
    std::optional<ProjectNames> names;
    if (parser.Has("project")) {
      const std::string project = *parser.Value("project");
      names = MatchExistingFiles(after.package.Reader(),
                                 EntryFiles(ReadProjectFile(project), ProjectFolderOf(project)));
    }
    const PackageComparison comparison =
        ComparePackages(before.package.Reader(), before.entries, after.package.Reader(),
                        after.entries, parser.Has("bytes"));
    // The report holds references, not copies, so the packages, the comparison and the names must
    // stay alive until printing is done.
    const DiffReport report{{oldPath, before.package.Reader(), before.entries},
                            {newPath, after.package.Reader(), after.entries},
                            comparison,
                            names};
    // Built whole first, so that a failure half-way prints nothing rather than half a document.
    std::ostringstream text;
    // The JSON printer takes no terminal flag: its paths go through JsonString, not through the
    // terminal's escaping.
    if (parser.Has("json")) {
      PrintDiffJson(text, report);
    } else {
      PrintDiffText(text, report, m_terminals.out);
    }
    out << text.str() << std::flush;
    return comparison.Same() ? kExitOk : kExitProblems;
  } catch (const Damaged& damaged) {
    // The message already begins with the package's path, so it goes straight to SayOnError.
    SayOnError(err, m_terminals.err, "diff", damaged.message);
    return kExitFailure;
  } catch (const Exception& failure) {
    // Unlike list and verify, a damaged package is no answer to "do these differ": exit 2.
    InputFailure(err, m_terminals.err, "diff", reading, failure);
    return kExitFailure;
  }
}

}  // namespace tessor::cli
