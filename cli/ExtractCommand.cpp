#include "cli/ExtractCommand.h"

#include <cstdio>
#include <optional>
#include <string>

#include "cli/ArgumentParser.h"
#include "cli/CommandLine.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/ExtractFolder.h"
#include "cli/ExtractedFile.h"
#include "cli/OpenedPackage.h"
#include "cli/TerminalText.h"
#include "cli/UsageError.h"
#include "core/base/Errors.h"
#include "core/format/PackageFormatError.h"
#include "core/io/StopSignalWatcher.h"

namespace tessor::cli {

const char* const ExtractCommand::kHelp =
    "Usage: tessor-pak extract PACKAGE.tedf -d DIR [--force] [-v]\n"
    "Write each record of a package, inflated, to DIR/00000.bin, DIR/00001.bin, ... in\n"
    "record order (a package keeps no file names). DIR is created if missing (one level).\n"
    "\n"
    "  -d, --directory DIR  the folder to write into; nothing is written outside it\n"
    "      --force          replace existing files of those names (a symlink is replaced\n"
    "                       itself, never followed)\n"
    "  -v, --verbose        print each file's path once it is complete\n"
    "  -h, --help           show this help and exit\n"
    "\n"
    "Without --force nothing is written when any of the names already exists. Each file\n"
    "appears only once its record has been inflated and checked in full. Nothing is\n"
    "printed on standard output without --verbose; problems go to standard error.\n"
    "Exit status: 0 all records extracted, 1 the package is damaged (records before the\n"
    "damage are extracted), 2 wrong arguments, unreadable input, existing files or a\n"
    "failed write, 128 + N stopped by signal N (only complete files are left).\n";

namespace {

// Unwinds out of a record when a stop signal arrives; the record's file removes its temporary
// name on the way, so nothing partial is left.
struct StoppedBySignal {};

}  // namespace

ExtractCommand::ExtractCommand(std::function<int()> stopSignal, Terminals terminals)
    : m_terminals(std::move(terminals)),
      m_stopSignal(stopSignal ? std::move(stopSignal) : StopSignalWatcher::Received) {}

std::string ExtractedName(std::size_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "%05zu.bin", index);
  return name;
}

int ExtractCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                            std::ostream& err) {
  ArgumentParser parser({{"directory", 'd', true},
                         {"force", 0, false},
                         {"verbose", 'v', false},
                         {"help", 'h', false}});
  const auto checkRules = [&] {
    if (!parser.Has("directory") || parser.Value("directory")->empty()) {
      throw UsageError("missing -d DIR");
    }
  };
  if (const auto stop = ParseCommandLine(parser, args, {"extract", kHelp, "package file"}, out, err,
                                         m_terminals.err, checkRules)) {
    return *stop;
  }
  const std::string& path = parser.Operands().front();
  const bool force = parser.Has("force");
  const bool verbose = parser.Has("verbose");
  try {
    const OpenedPackage package(path);
    const PackageReader& reader = package.Reader();
    const ExtractFolder folder(*parser.Value("directory"));
    if (!force) {
      for (std::size_t i = 0; i < reader.Records().size(); ++i) {
        if (folder.Holds(ExtractedName(i))) {
          SayOnError(err, m_terminals.err, "extract",
                     folder.PathOf(ExtractedName(i)) +
                         " exists; nothing written (use --force to replace)");
          return kExitFailure;
        }
      }
    }
    const auto stopIfSignalled = [this] {
      if (m_stopSignal() != 0) {
        throw StoppedBySignal{};
      }
    };
    for (std::size_t i = 0; i < reader.Records().size(); ++i) {
      stopIfSignalled();
      ExtractedFile file(folder, ExtractedName(i));
      reader.InflateRecord(i, [&](const std::uint8_t* bytes, std::size_t count) {
        stopIfSignalled();
        file.Write(bytes, count);
      });
      file.Commit(force);
      if (verbose) {
        out << TextForOutput(folder.PathOf(ExtractedName(i)), m_terminals.out) << "\n";
      }
    }
    if (reader.WalkProblem()) {
      SayOnError(err, m_terminals.err, "extract", path + ": " + reader.WalkProblem()->Text());
      return kExitProblems;
    }
    return kExitOk;
  } catch (const Exception& failure) {
    return InputFailure(err, m_terminals.err, "extract", path, failure);
  } catch (const StoppedBySignal&) {
    err << "tessor-pak extract: stopped by signal " << m_stopSignal()
        << "; records written so far are complete, nothing partial is left\n";
    return kExitStoppedBySignal + m_stopSignal();
  }
}

}  // namespace tessor::cli
