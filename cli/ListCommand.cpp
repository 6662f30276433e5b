/*
 * Prints a package's header and a table of its records, as text or as JSON. Execute opens the
 * package, then gathers two optional parts, paths matched from a project and a digest per record,
 * and hands both to PrintText or PrintJson, where an absent part leaves its column or fields out.
 * Paths and digests are looked up by record index, so both must run parallel to the reader's
 * records. The listing goes out in one piece before problems are told on standard error and decide
 * the exit status.
 */
#include "cli/ListCommand.h"

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "cli/ArgumentParser.h"
#include "cli/CommandLine.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/JsonText.h"
#include "cli/OpenedPackage.h"
#include "cli/TerminalText.h"
#include "core/base/Errors.h"
#include "core/base/Hex.h"
#include "core/base/Utf8.h"
#include "core/format/PackageReader.h"
#include "core/io/StopSignalWatcher.h"
#include "core/verify/EntryDigests.h"
#include "project/ProjectEntries.h"
#include "project/ProjectFile.h"
#include "project/ProjectNames.h"

namespace tessor::cli {

const char* const ListCommand::kHelp =
    "Usage: tessor-pak list PACKAGE.tedf [--project PROJECT.tpk] [--hash] [--json]\n"
    "Show a package's header (options, password digest, filler length, item count) and one\n"
    "row per record: index, offset, uncompressed size, compressed size, ratio.\n"
    "\n"
    "      --project P  show each record's path from the project file P (relative entries\n"
    "                   below P's folder, as the build finds them); possible only when\n"
    "                   no file was missing at build time (item count, project lines and\n"
    "                   records all equal), otherwise the output says why not\n"
    "      --hash       add each record's SHA-256 of its inflated bytes (\"-\" for a\n"
    "                   record that does not inflate, said on standard error), computed\n"
    "                   on every processor\n"
    "      --json       print the same as one JSON document, its layout numbered by\n"
    "                   \"formatVersion\" (now 1). Paths are bytes: a byte that is not part\n"
    "                   of valid UTF-8 is written as \\u00XX (its value), and such a path\n"
    "                   also gets \"pathHex\", its bytes in hex; such a package name gets\n"
    "                   \"packageHex\" likewise\n"
    "  -h, --help       show this help and exit\n"
    "\n"
    "The ratio is the compressed size over the uncompressed size.\n"
    "Exit status: 0 listed, 1 the package is damaged (what could be read is shown, then the\n"
    "fault with its offset) or, with --hash, a record does not inflate, 2 wrong arguments\n"
    "or unreadable input, 128 + N stopped by signal N while --hash inflates.\n";

namespace {

// Of the JSON document's layout: raised when a field changes meaning or goes away, so scripts
// can refuse what they do not know. New fields alone leave it as it is.
constexpr int kJsonFormatVersion = 1;

// Zero is the value that means on; any other flag counts as off and is shown with its number.
std::string OptionText(std::uint8_t flag) {
  return (flag == 0 ? "on (flag 0)" : "off (flag " + std::to_string(flag) + ")");
}

// A size of zero or less has no ratio, and the early return also avoids dividing by zero. For 500
// bytes compressed from 2000 the text form is 25.0% and the JSON form 0.2500.
std::string Ratio(const RecordLocation& record, bool json) {
  if (record.uncompressedSize <= 0) {
    return json ? "null" : "-";
  }
  const double ratio =
      static_cast<double>(record.compressedSize) / static_cast<double>(record.uncompressedSize);
  char text[32];
  std::snprintf(text, sizeof text, json ? "%.4f" : "%.1f%%", json ? ratio : ratio * 100.0);
  return text;
}

// "-" (text) or null (JSON) for a record that does not inflate.
std::string HashText(const EntryDigest& entry, bool json) {
  if (entry.problem) {
    return json ? "null" : "-";
  }
  // The digest is raw bytes, so it is turned into hex, two characters for each byte. JSON needs
  // quotes round it, but not round the null above.
  const std::string hex = HexOf(
      std::string_view(reinterpret_cast<const char*>(entry.content.data()), entry.content.size()));
  return json ? "\"" + hex + "\"" : hex;
}

void PrintText(std::ostream& out, const std::string& path, const PackageReader& reader,
               const std::optional<ProjectNames>& names,
               const std::optional<std::vector<EntryDigest>>& hashes, bool outIsTerminal) {
  const PackageHeader& header = reader.Header();
  // The casts to unsigned make the stream print a number; a byte-sized integer would go out as a
  // character.
  out << "package:         " << TextForOutput(path, outIsTerminal) << " (" << reader.FileSize()
      << " bytes)\n"
      << "password:        " << OptionText(header.passwordFlag) << "\n"
      << "cryptography:    " << OptionText(header.cryptographyFlag) << "\n"
      << "password digest: " << HexOf(DigestBytes(header.digest)) << "\n"
      << "filler length:   " << static_cast<unsigned>(header.fillerLength) << "\n"
      << "item count:      " << header.itemCount << "\n"
      << "records:         " << reader.Records().size() << "\n";
  // names has three states: absent without --project, present with paths when the match worked,
  // and present with empty paths when it did not, in which case the reason is printed instead of
  // the column.
  const bool withPaths = names && !names->paths.empty();
  if (names && !withPaths) {
    out << "names:           cannot be matched: " << names->reason << "\n";
  }
  out << "\n";
  // Large enough for the numeric columns even at their longest, and for a 64-digit hash with its
  // space. Paths have no such bound, so they go straight to the stream.
  char row[128];
  std::snprintf(row, sizeof row, "%6s %12s %12s %12s %8s", "index", "offset", "uncompressed",
                "compressed", "ratio");
  out << row;
  if (hashes) {
    // Padded to the digests' width only when a path column follows it.
    std::snprintf(row, sizeof row, withPaths ? " %-64s" : " %s", "sha256");
    out << row;
  }
  out << (withPaths ? "  path" : "") << "\n";
  for (std::size_t i = 0; i < reader.Records().size(); ++i) {
    const RecordLocation& record = reader.Records()[i];
    std::snprintf(row, sizeof row, "%6zu %12llu %12d %12d %8s", i,
                  static_cast<unsigned long long>(record.offset), record.uncompressedSize,
                  record.compressedSize, Ratio(record, false).c_str());
    out << row;
    if (hashes) {
      std::snprintf(row, sizeof row, withPaths ? " %-64s" : " %s",
                    HashText((*hashes)[i], false).c_str());
      out << row;
    }
    if (withPaths) {
      out << "  " << TextForOutput(names->paths[i], outIsTerminal);
    }
    out << "\n";
  }
}

// The commas are written by hand: each field ends with one, and "problem", which is always
// written, comes last without. Optional fields can therefore be left out, but a new field has to
// go before "problem".
void PrintJson(std::ostream& out, const std::string& path, const PackageReader& reader,
               const std::optional<ProjectNames>& names,
               const std::optional<std::vector<EntryDigest>>& hashes) {
  const PackageHeader& header = reader.Header();
  const bool withPaths = names && !names->paths.empty();
  out << "{\n"
      << "  \"formatVersion\": " << kJsonFormatVersion << ",\n"
      << "  \"package\": " << JsonString(path) << ",\n";
  // JsonString loses information for such a path, so the exact bytes are given beside it.
  if (!IsValidUtf8(path)) {
    out << "  \"packageHex\": \"" << HexOf(path) << "\",\n";
  }
  out << "  \"fileSize\": " << reader.FileSize() << ",\n"
      << "  \"passwordOption\": " << (header.passwordFlag == 0 ? "true" : "false") << ",\n"
      << "  \"passwordFlag\": " << static_cast<unsigned>(header.passwordFlag) << ",\n"
      << "  \"cryptographyOption\": " << (header.cryptographyFlag == 0 ? "true" : "false") << ",\n"
      << "  \"cryptographyFlag\": " << static_cast<unsigned>(header.cryptographyFlag) << ",\n"
      << "  \"passwordDigest\": \"" << HexOf(DigestBytes(header.digest)) << "\",\n"
      << "  \"fillerLength\": " << static_cast<unsigned>(header.fillerLength) << ",\n"
      << "  \"headerLength\": " << header.length << ",\n"
      << "  \"itemCount\": " << header.itemCount << ",\n"
      << "  \"recordCount\": " << reader.Records().size() << ",\n";
  // Without --project the field is missing altogether, which a reader of the document can tell
  // from false, a match that was tried and failed.
  if (names) {
    out << "  \"namesMatched\": " << (withPaths ? "true" : "false") << ",\n";
    if (!withPaths) {
      out << "  \"namesReason\": " << JsonString(names->reason) << ",\n";
    }
  }
  out << "  \"records\": [";
  for (std::size_t i = 0; i < reader.Records().size(); ++i) {
    const RecordLocation& record = reader.Records()[i];
    // The separator is written ahead of each row, so no comma follows the last one.
    out << (i == 0 ? "\n" : ",\n") << "    {\"index\": " << i << ", \"offset\": " << record.offset
        << ", \"uncompressedSize\": " << record.uncompressedSize
        << ", \"compressedSize\": " << record.compressedSize
        << ", \"ratio\": " << Ratio(record, true);
    if (hashes) {
      out << ", \"sha256\": " << HashText((*hashes)[i], true);
    }
    if (withPaths) {
      const std::string& name = names->paths[i];
      out << ", \"path\": " << JsonString(name);
      if (!IsValidUtf8(name)) {
        out << ", \"pathHex\": \"" << HexOf(name) << "\"";
      }
    }
    out << "}";
  }
  // With no records the bracket closes on the same line, giving [] instead of a blank row.
  out << (reader.Records().empty() ? "],\n" : "\n  ],\n");
  if (reader.WalkProblem()) {
    out << "  \"problem\": {\"offset\": " << reader.WalkProblem()->offset
        << ", \"message\": " << JsonString(reader.WalkProblem()->message) << "}\n";
  } else {
    out << "  \"problem\": null\n";
  }
  out << "}\n";
}

}  // namespace

ListCommand::ListCommand(Terminals terminals, std::function<int()> stopSignal)
    : m_terminals(std::move(terminals)),
      m_stopSignal(stopSignal ? std::move(stopSignal) : StopSignalWatcher::Received) {}

int ListCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& err) {
  ArgumentParser parser(
      {{"project", 0, true}, {"hash", 0, false}, {"json", 0, false}, {"help", 'h', false}});
  if (const auto stop = ParseCommandLine(parser, args, {"list", kHelp, "package file"}, out, err,
                                         m_terminals.err)) {
    return *stop;
  }
  const std::string& path = parser.Operands().front();
  try {
    const OpenedPackage package(path);
    const PackageReader& reader = package.Reader();
    std::optional<ProjectNames> names;
    if (parser.Has("project")) {
      const std::string project = *parser.Value("project");
      // Shown as paths from the working folder, as the build found them.
      names =
          MatchProjectNames(reader, EntryFiles(ReadProjectFile(project), ProjectFolderOf(project)));
    }
    std::optional<std::vector<EntryDigest>> hashes;
    if (parser.Has("hash")) {
      // The callback lets the digest work ask for a stop signal while it runs, as inflating every
      // record can take long.
      hashes = DigestEntries(reader, package.Source(), DefaultDigestWorkers(),
                             [this] { return m_stopSignal() != 0; });
      // DigestEntries returns normally after a stop, perhaps with digests unfinished, so the
      // signal is asked for again before they are used. Nothing has been printed yet at this
      // point.
      if (const int signal = m_stopSignal(); signal != 0) {
        SayOnError(err, m_terminals.err, "list", "stopped by signal " + std::to_string(signal));
        return kExitStoppedBySignal + signal;
      }
    }
    // Built whole first, so that a failure half-way prints nothing rather than half a document.
    std::ostringstream text;
    if (parser.Has("json")) {
      PrintJson(text, path, reader, names, hashes);
    } else {
      PrintText(text, path, reader, names, hashes, m_terminals.out);
    }
    // Flushed before any problem is reported, so the listing comes ahead of the messages when both
    // streams go to the same place.
    out << text.str() << std::flush;
    bool damagedRecord = false;
    // Testing hashes first keeps the loop from touching an absent optional when --hash was not
    // given. Each record that failed gets its own message, not just the first.
    for (std::size_t i = 0; hashes && i < hashes->size(); ++i) {
      if ((*hashes)[i].problem) {
        SayOnError(err, m_terminals.err, "list", path + ": " + (*hashes)[i].problem->Text());
        damagedRecord = true;
      }
    }
    // Told in addition to the record problems above; either kind alone is enough for status 1.
    if (reader.WalkProblem()) {
      SayOnError(err, m_terminals.err, "list", path + ": " + reader.WalkProblem()->Text());
      return kExitProblems;
    }
    return damagedRecord ? kExitProblems : kExitOk;
  } catch (const Exception& failure) {
    return InputFailure(err, m_terminals.err, "list", path, failure);
  }
}

}  // namespace tessor::cli
