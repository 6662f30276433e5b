/*
 * Writes the records of a package to files below a folder, or one record to standard output.
 * Execute checks the options, opens the package, settles which entries are wanted and gives each a
 * Target; with a project the names come from NamedTargets, and NumberNamesTakenTwice then sends
 * clashing ones back to numbers. Existing names are looked for before the first write. Inflated
 * blocks flow through a callback into an ExtractedFile or the stream, and a stop signal or a
 * failed stream leaves that callback as an exception, which Execute turns into a message and an
 * exit status.
 */
#include "cli/ExtractCommand.h"

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "cli/ArgumentParser.h"
#include "cli/CommandLine.h"
#include "cli/Diagnostics.h"
#include "cli/EntrySelection.h"
#include "cli/ExitStatus.h"
#include "cli/OpenedPackage.h"
#include "cli/TerminalText.h"
#include "cli/UsageError.h"
#include "core/base/Errors.h"
#include "core/base/FailureDescription.h"
#include "core/format/PackageFormatError.h"
#include "core/io/StopSignalWatcher.h"
#include "project/ExtractFolder.h"
#include "project/ExtractedEntryPath.h"
#include "project/ExtractedFile.h"
#include "project/ProjectEntries.h"
#include "project/ProjectFile.h"
#include "project/ProjectNames.h"

namespace tessor::cli {

const char* const ExtractCommand::kHelp =
    "Usage: tessor-pak extract PACKAGE.tedf -d DIR [--index N] [--project P] [--force] [-v]\n"
    "       tessor-pak extract PACKAGE.tedf --index N -o -\n"
    "Write each record of a package, inflated, to DIR/00000.bin, DIR/00001.bin, ... in\n"
    "record order (a package keeps no file names). DIR is created if missing (one level).\n"
    "\n"
    "  -d, --directory DIR  the folder to write into; nothing is written outside it\n"
    "      --index N        only entry N (from 0); also ranges (2-5) and lists (0,4-6)\n"
    "  -o -                 write the one entry --index names to standard output, which\n"
    "                       must not be a terminal\n"
    "      --project P      name each file by the project P's line it came from (missing\n"
    "                       files counted as a build does), below DIR as below P's folder;\n"
    "                       a line that would leave DIR (absolute elsewhere, '..', not\n"
    "                       UTF-8, a symlink in DIR on the way) is written by number\n"
    "      --force          replace existing files of those names (a symlink is replaced\n"
    "                       itself, never followed)\n"
    "  -v, --verbose        print each file's path once it is complete\n"
    "  -h, --help           show this help and exit\n"
    "\n"
    "Without --force nothing is written when any of the names already exists. Each file\n"
    "appears only once its record has been inflated and checked in full. Nothing is\n"
    "printed on standard output without --verbose; problems go to standard error.\n"
    "Exit status: 0 all records extracted, 1 the package is damaged (records before the\n"
    "damage are extracted; with -o -, the bytes before the damage were written), 2 wrong\n"
    "arguments, unreadable input, existing files or a failed write, 128 + N stopped by\n"
    "signal N (only complete files are left).\n";

namespace {

// Unwinds out of a record when a stop signal arrives; the record's file removes its temporary
// name on the way, so nothing partial is left.
struct StoppedBySignal {};

// Standard output stopped taking bytes: a full disk, or a reader that went away.
struct StandardOutputFailed {};

// Where one record goes: below the folder by its project line's components, or by number.
struct Target {
  // The record's number in the package, not its place in the selection: with --index 4 the one
  // target has index 4.
  std::size_t index = 0;
  std::vector<std::string> parts;  // empty: written as ExtractedName(index)
};

std::string Joined(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) {
    path += (path.empty() ? "" : "/") + part;
  }
  return path;
}

std::string TargetName(const Target& target) {
  return target.parts.empty() ? ExtractedName(target.index) : Joined(target.parts);
}

void NumberNamesTakenTwice(std::vector<Target>& targets, const std::string& folder,
                           std::ostream& err, bool errIsTerminal) {
  // A line may name a file "00004.bin" while entry 4 goes by number: the named one yields. Each
  // round only turns names into numbers, which are unique, so it ends.
  for (bool changed = true; changed;) {
    changed = false;
    std::map<std::string, std::size_t> uses;
    for (const Target& target : targets) {
      ++uses[TargetName(target)];
    }
    // The counts stay as they were at the start of the round, so two project names that are equal
    // both yield. If entry 2 is named "00004.bin" and entry 4 goes by number, entry 2 becomes
    // "00002.bin"; another entry named "00002.bin" is then caught in the next round.
    for (Target& target : targets) {
      if (!target.parts.empty() && uses[TargetName(target)] > 1) {
        SayOnError(err, errIsTerminal, "extract",
                   "entry " + std::to_string(target.index) + ": " + TargetName(target) +
                       " is also another entry's name; written as " +
                       PathInFolder(folder, ExtractedName(target.index)));
        target.parts.clear();
        changed = true;
      }
    }
  }
}

}  // namespace

// An empty stopSignal is replaced here because calling an empty std::function throws, and the
// command calls it without a test.
ExtractCommand::ExtractCommand(std::function<int()> stopSignal, Terminals terminals)
    : m_terminals(std::move(terminals)),
      m_stopSignal(stopSignal ? std::move(stopSignal) : StopSignalWatcher::Received) {}

// The result runs parallel to selected: named[s] belongs to entry selected[s], and an empty
// element means that entry goes by number.
std::vector<std::vector<std::string>> ExtractCommand::NamedTargets(
    const PackageReader& reader, const std::string& project,
    const std::vector<std::size_t>& selected, const std::string& folder, std::ostream& err) const {
  const std::vector<std::string> lines = ReadProjectFile(project);
  const std::string projectFolder = ProjectFolderOf(project);
  const ProjectNames names = MatchExistingFiles(reader, EntryFiles(lines, projectFolder));
  // Names are matched for the whole package even when few entries are selected. Equal sizes also
  // keep names.lines[index] below in range.
  if (names.lines.size() != reader.Records().size()) {
    throw UsageError("--project " + project + ": cannot name the entries: " + names.reason);
  }
  std::vector<std::vector<std::string>> named(selected.size());
  std::set<std::string> taken;
  for (std::size_t s = 0; s < selected.size(); ++s) {
    const std::size_t index = selected[s];
    const std::string& line = lines[names.lines[index]];
    ExtractedEntryPath path = ExtractedPathOf(line, projectFolder);
    // A refused path is not added to taken, because && stops before the insert. Of two selected
    // entries with the same path, the one first in the selection keeps it; an equal line of an
    // entry that is not selected does not count.
    if (path.refusal.empty() && !taken.insert(Joined(path.parts)).second) {
      path.refusal = "listed twice";
    }
    if (!path.refusal.empty()) {
      SayOnError(err, m_terminals.err, "extract",
                 "entry " + std::to_string(index) + ": '" + line + "' " + path.refusal +
                     "; written as " + PathInFolder(folder, ExtractedName(index)));
      continue;
    }
    named[s] = std::move(path.parts);
  }
  return named;
}

// Passes each block on as soon as it is inflated, so bytes ahead of a damaged spot have already
// been written when InflateRecord fails. Both exceptions thrown here are caught in Execute.
int ExtractCommand::WriteToStandardOutput(const PackageReader& reader, std::size_t index,
                                          std::ostream& out) const {
  reader.InflateRecord(index, [&](const std::uint8_t* bytes, std::size_t count) {
    if (m_stopSignal() != 0) {
      throw StoppedBySignal{};
    }
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    if (!out) {
      throw StandardOutputFailed{};
    }
  });
  // Buffered bytes may meet a full disk only now, so success is not reported before the flush has
  // worked.
  if (!out.flush()) {
    throw StandardOutputFailed{};
  }
  return kExitOk;
}

int ExtractCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                            std::ostream& err) {
  ArgumentParser parser({{"directory", 'd', true},
                         {"output", 'o', true},
                         {"index", 0, true},
                         {"project", 0, true},
                         {"force", 0, false},
                         {"verbose", 'v', false},
                         {"help", 'h', false}});
  std::optional<std::vector<EntryRange>> ranges;
  // Besides checking how the options combine, this fills ranges, which the code after
  // ParseCommandLine relies on. A bad --index is thus refused before the package is opened.
  const auto checkRules = [&] {
    if (parser.Has("index")) {
      ranges = ParseEntrySelection(*parser.Value("index"));
    }
    if (parser.Has("output")) {
      if (*parser.Value("output") != "-") {
        throw UsageError("-o takes only '-', standard output; use -d DIR to write files");
      }
      if (parser.Has("directory")) {
        throw UsageError("-o - and -d cannot go together");
      }
      if (parser.Has("project") || parser.Has("force") || parser.Has("verbose")) {
        throw UsageError("-o - writes no files: --project, --force and -v do not apply");
      }
      // Counts ranges as written, not distinct entries: "3" and "3-3" pass, while "3,3" is refused
      // as two ranges.
      if (!ranges || ranges->size() != 1 || ranges->front().first != ranges->front().last) {
        throw UsageError("-o - writes one entry: name it with --index N");
      }
      return;
    }
    if (!parser.Has("directory") || parser.Value("directory")->empty()) {
      throw UsageError("missing -d DIR");
    }
  };
  if (const auto stop = ParseCommandLine(parser, args, {"extract", kHelp, "package file"}, out, err,
                                         m_terminals.err, checkRules)) {
    return *stop;
  }
  const std::string& path = parser.Operands().front();
  const bool toStandardOutput = parser.Has("output");
  // Tested before the package is opened, so that not a single byte of a record reaches the screen.
  if (toStandardOutput && m_terminals.out) {
    SayOnError(err, m_terminals.err, "extract",
               "standard output is a terminal, where an entry's bytes would garble the screen; "
               "redirect it to a file or a pipe");
    return kExitFailure;
  }
  const bool force = parser.Has("force");
  const bool verbose = parser.Has("verbose");
  try {
    const OpenedPackage package(path);
    const PackageReader& reader = package.Reader();
    std::vector<std::size_t> selected;
    if (ranges) {
      selected = SelectedEntries(*ranges, reader.Records().size());
    } else {
      for (std::size_t i = 0; i < reader.Records().size(); ++i) {
        selected.push_back(i);
      }
    }
    if (toStandardOutput) {
      // The selection holds exactly one entry here: the option rules demand a single one-number
      // range, and SelectedEntries throws when that number is past the end.
      return WriteToStandardOutput(reader, selected.front(), out);
    }
    const std::string directory = *parser.Value("directory");
    std::vector<Target> targets;
    {
      std::vector<std::vector<std::string>> named =
          parser.Has("project")
              ? NamedTargets(reader, *parser.Value("project"), selected, directory, err)
              : std::vector<std::vector<std::string>>(selected.size());
      // Without --project the elements of named are all empty, so each target falls back to its
      // number.
      for (std::size_t s = 0; s < selected.size(); ++s) {
        targets.push_back({selected[s], std::move(named[s])});
      }
    }
    NumberNamesTakenTwice(targets, directory, err, m_terminals.err);
    const ExtractFolder folder(directory);
    // Looks at all the targets before writing the first, so a clash on the last entry does not
    // leave the earlier ones extracted. The folder can still change after this check, which is why
    // Commit is given force as well.
    if (!force) {
      for (const Target& target : targets) {
        if (folder.Holds(TargetName(target))) {
          SayOnError(err, m_terminals.err, "extract",
                     folder.PathOf(TargetName(target)) +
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
    for (Target& target : targets) {
      // Asked between records as well as for each block, so a signal that arrives after one file
      // is complete does not start another.
      stopIfSignalled();
      // The folders on the way, opened one by one without following a symlink.
      std::vector<std::unique_ptr<ExtractFolder>> subfolders;
      try {
        // Opens all parts but the last, each inside the one before: for a/b/c.txt it opens a, then
        // b within a, and c.txt is left as the file name. Writing p + 1 < size rather than p <
        // size - 1 matters for an entry without parts, where the unsigned subtraction would wrap
        // round.
        for (std::size_t p = 0; p + 1 < target.parts.size(); ++p) {
          subfolders.push_back(std::make_unique<ExtractFolder>(
              subfolders.empty() ? folder : *subfolders.back(), target.parts[p]));
        }
      } catch (const EFCreateError& refused) {
        SayOnError(
            err, m_terminals.err, "extract",
            "entry " + std::to_string(target.index) + ": " +
                MessageWithSystemText(refused.Message(), SystemErrorText(refused.ErrorNumber())) +
                "; written as " + folder.PathOf(ExtractedName(target.index)));
        // Dropping both the folders and the parts makes the lines below choose the top folder and
        // the numbered name, as for an entry that had no project name.
        subfolders.clear();
        target.parts.clear();
      }
      // Refers to a folder owned by subfolders, or to the top one; subfolders must therefore live
      // until the file is finished with.
      const ExtractFolder& into = subfolders.empty() ? folder : *subfolders.back();
      const std::string name =
          target.parts.empty() ? ExtractedName(target.index) : target.parts.back();
      ExtractedFile file(into, name);
      reader.InflateRecord(target.index, [&](const std::uint8_t* bytes, std::size_t count) {
        stopIfSignalled();
        file.Write(bytes, count);
      });
      // Reached only when InflateRecord has returned without throwing. An exception skips it, and
      // file is destroyed uncommitted while the records committed earlier stay.
      file.Commit(force);
      if (verbose) {
        out << TextForOutput(into.PathOf(name), m_terminals.out) << "\n";
      }
    }
    // Damage met while walking the package does not stop the records that were located from being
    // extracted; it is told at the end and turns the status into 1.
    if (reader.WalkProblem()) {
      SayOnError(err, m_terminals.err, "extract", path + ": " + reader.WalkProblem()->Text());
      return kExitProblems;
    }
    // Also catches what could not be checked before the package was open: an entry number past the
    // end, or a project that does not match.
    return kExitOk;
  } catch (const UsageError& wrong) {
    SayOnError(err, m_terminals.err, "extract", wrong.what());
    return kExitFailure;
  } catch (const Exception& failure) {
    return InputFailure(err, m_terminals.err, "extract", path, failure);
  } catch (const StandardOutputFailed&) {
    SayOnError(err, m_terminals.err, "extract",
               "standard output took no more bytes (its reader went away, or it is full)");
    return kExitFailure;
  } catch (const StoppedBySignal&) {
    // The signal source is asked again for the message and the status, so it has to keep returning
    // the signal it reported. Signal 15, for example, gives 128 + 15 = 143.
    err << "tessor-pak extract: stopped by signal " << m_stopSignal()
        << "; records written so far are complete, nothing partial is left\n";
    return kExitStoppedBySignal + m_stopSignal();
  }
}

}  // namespace tessor::cli
