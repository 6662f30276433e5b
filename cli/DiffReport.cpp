/*
 * Renders a finished comparison in two forms, lines for people and one JSON document for scripts.
 * Both printers walk comparison.entries in order and switch on the kind of change: removed and
 * added runs are spelled out entry by entry, with sizes looked up in the readers, while a moved or
 * other-bytes run stays one item. Entry numbers are indexes into Records(), so they count from 0.
 */
#include "cli/DiffReport.h"

#include "cli/JsonText.h"
#include "cli/TerminalText.h"
#include "core/base/Hex.h"
#include "core/base/Utf8.h"

namespace tessor::cli {
namespace {

// Of the JSON document's layout: raised when a field changes meaning or goes away, so scripts
// can refuse what they do not know. New fields alone leave it as it is.
constexpr int kJsonFormatVersion = 1;

using Kind = EntryChange::Kind;

std::string HexOfDigest(const Sha256Digest& digest) {
  return HexOf(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

// Both ends are included, so first 3 and count 3 give "entries 3 to 5". The count must be at least
// 1: with 0 the last number would fall before the first, or wrap round when first is 0.
std::string Entries(std::size_t first, std::size_t count) {
  return count == 1 ? "entry " + GroupedNumber(first)
                    : "entries " + GroupedNumber(first) + " to " + GroupedNumber(first + count - 1);
}

// The size must not be negative, since the cast would turn it into a huge count.
std::string Bytes(std::int64_t size) {
  return GroupedNumber(static_cast<std::size_t>(size)) + (size == 1 ? " byte" : " bytes");
}

// What put a moved run out of place: "entry 16 was removed", "entries 3 to 5 were added".
std::string Cause(const EntryChange& moved) {
  // A removal takes precedence: the added run is looked at just when causeOldCount is 0.
  const bool removed = moved.causeOldCount > 0;
  const std::size_t count = removed ? moved.causeOldCount : moved.causeNewCount;
  // No cause on either side gives an empty string, which the text report leaves out and the JSON
  // writes as "".
  if (count == 0) {
    return "";
  }
  return Entries(removed ? moved.causeOldFirst : moved.causeNewFirst, count) +
         (count == 1 ? " was " : " were ") + (removed ? "removed" : "added");
}

// A negative shift reads as "up", towards the front: -1 gives "up by one" and 1200 gives "down by
// 1,200".
std::string Distance(const EntryChange& moved) {
  const std::ptrdiff_t shift = moved.Shift();
  const auto by = static_cast<std::size_t>(shift < 0 ? -shift : shift);
  return std::string(shift < 0 ? "up" : "down") + " by " + (by == 1 ? "one" : GroupedNumber(by));
}

// Writes the text form. It keeps references to the stream and the report, so both must outlive it;
// PrintDiffText uses it as a temporary for a single Print.
class TextPrinter {
 public:
  TextPrinter(std::ostream& out, const DiffReport& report, bool outIsTerminal)
      : m_out(out), m_report(report), m_terminal(outIsTerminal) {}

  void Print() {
    const PackageComparison& comparison = m_report.comparison;
    m_out << "old: " << Shown(m_report.before.path) << " ("
          << Entries(m_report.before.reader.Records().size()) << ")\n"
          << "new: " << Shown(m_report.after.path) << " ("
          << Entries(m_report.after.reader.Records().size()) << ")\n";
    // Names that were asked for but could not be matched come with empty paths; the reason is told
    // once here, and Named then adds nothing to the entries.
    if (m_report.names && m_report.names->paths.empty()) {
      m_out << "names: cannot be matched: " << m_report.names->reason << "\n";
    }
    for (const HeaderDifference& difference : comparison.header) {
      m_out << "header " << difference.field << ": " << difference.oldValue << " -> "
            << difference.newValue << "\n";
    }
    for (const EntryChange& change : comparison.entries) {
      PrintChange(change);
    }
    // The verdict comes from Same(), not from the counts printed after it.
    m_out << (comparison.Same() ? "same: " : "differ: ") << GroupedNumber(comparison.sameCount)
          << " same (" << GroupedNumber(comparison.movedCount) << " moved, "
          << GroupedNumber(comparison.otherBytesCount) << " in other bytes), "
          << GroupedNumber(comparison.changedCount) << " changed, "
          << GroupedNumber(comparison.removedCount) << " removed, "
          << GroupedNumber(comparison.addedCount) << " added"
          << (comparison.header.empty() ? "" : ", header differs") << "\n";
  }

 private:
  // This member hides the function of the same name in the enclosing namespace, which is why the
  // runs below are written with cli::Entries.
  static std::string Entries(std::size_t count) {
    return GroupedNumber(count) + (count == 1 ? " entry" : " entries");
  }

  std::string Shown(const std::string& path) const { return TextForOutput(path, m_terminal); }

  // " (assets/a.png)" for a new entry when names are known.
  std::string Named(std::size_t newIndex) const {
    if (!m_report.names || newIndex >= m_report.names->paths.size()) {
      return "";
    }
    return " (" + Shown(m_report.names->paths[newIndex]) + ")";
  }

  std::int64_t OldSize(std::size_t i) const {
    return m_report.before.reader.Records()[i].uncompressedSize;
  }
  std::int64_t NewSize(std::size_t j) const {
    return m_report.after.reader.Records()[j].uncompressedSize;
  }

  void PrintChange(const EntryChange& change) {
    switch (change.kind) {
      // This kind is treated as one entry on each side, so the run counts are not used. Old entry
      // 4 now at 5 reads "entry 4 changed (now entry 5): 1 byte -> 2,000 bytes" when no name is
      // known.
      case Kind::kChanged:
        m_out << "entry " << GroupedNumber(change.oldFirst) << Named(change.newFirst) << " changed"
              << (change.oldFirst == change.newFirst
                      ? ""
                      : " (now entry " + GroupedNumber(change.newFirst) + ")")
              << ": " << Bytes(change.oldSize) << " -> " << Bytes(change.newSize) << "\n";
        break;
      // The run is cut into one line per entry because each has a size of its own, taken from the
      // reader's records.
      case Kind::kRemoved:
        for (std::size_t i = change.oldFirst; i < change.oldFirst + change.oldCount; ++i) {
          m_out << "entry " << GroupedNumber(i) << " removed (" << Bytes(OldSize(i)) << ")\n";
        }
        break;
      case Kind::kAdded:
        for (std::size_t j = change.newFirst; j < change.newFirst + change.newCount; ++j) {
          m_out << "entry " << GroupedNumber(j) << Named(j) << " added (" << Bytes(NewSize(j))
                << ")\n";
        }
        break;
      // The braces give cause a scope of its own; without them the jump to the next case label
      // would pass its initialisation, which C++ forbids.
      case Kind::kMoved: {
        const std::string cause = Cause(change);
        m_out << cli::Entries(change.oldFirst, change.oldCount) << " moved " << Distance(change)
              << (cause.empty() ? "" : ": " + cause) << "\n";
        break;
      }
      case Kind::kOtherBytes:
        m_out << cli::Entries(change.oldFirst, change.oldCount) << ": same content, other bytes\n";
        break;
    }
  }

  std::ostream& m_out;
  const DiffReport& m_report;
  bool m_terminal;
};

// "path" and, when it is not valid UTF-8, "pathHex", as list --json writes them.
void PrintPath(std::ostream& out, const char* field, const std::string& path) {
  // The hex field carries the exact bytes of a path that is not valid UTF-8, which JSON text
  // cannot hold as they are.
  out << "\"" << field << "\": " << JsonString(path);
  if (!IsValidUtf8(path)) {
    out << ", \"" << field << "Hex\": \"" << HexOf(path) << "\"";
  }
}

// Writes the JSON form piece by piece. m_first tells whether a comma is due before the next
// change, so each change object has to be opened through Start.
class JsonPrinter {
 public:
  JsonPrinter(std::ostream& out, const DiffReport& report) : m_out(out), m_report(report) {}

  void Print() {
    const PackageComparison& comparison = m_report.comparison;
    m_out << "{\n  \"formatVersion\": " << kJsonFormatVersion << ",\n  ";
    PrintPath(m_out, "old", m_report.before.path);
    m_out << ",\n  ";
    PrintPath(m_out, "new", m_report.after.path);
    m_out << ",\n"
          << "  \"same\": " << (comparison.Same() ? "true" : "false") << ",\n"
          << "  \"bytesCompared\": " << (comparison.bytesCompared ? "true" : "false") << ",\n"
          << "  \"oldRecordCount\": " << m_report.before.reader.Records().size() << ",\n"
          << "  \"newRecordCount\": " << m_report.after.reader.Records().size() << ",\n";
    // A script can tell three cases apart: no "namesMatched" when names were not asked for, true
    // when they matched, and false with a "namesReason" when they did not.
    if (m_report.names) {
      const bool matched = !m_report.names->paths.empty();
      m_out << "  \"namesMatched\": " << (matched ? "true" : "false") << ",\n";
      if (!matched) {
        m_out << "  \"namesReason\": " << JsonString(m_report.names->reason) << ",\n";
      }
    }
    m_out << "  \"sameCount\": " << comparison.sameCount << ",\n"
          << "  \"movedCount\": " << comparison.movedCount << ",\n"
          << "  \"otherBytesCount\": " << comparison.otherBytesCount << ",\n"
          << "  \"changedCount\": " << comparison.changedCount << ",\n"
          << "  \"removedCount\": " << comparison.removedCount << ",\n"
          << "  \"addedCount\": " << comparison.addedCount << ",\n"
          << "  \"header\": [";
    for (std::size_t h = 0; h < comparison.header.size(); ++h) {
      const HeaderDifference& difference = comparison.header[h];
      m_out << (h == 0 ? "\n" : ",\n") << "    {\"field\": " << JsonString(difference.field)
            << ", \"old\": " << JsonString(difference.oldValue)
            << ", \"new\": " << JsonString(difference.newValue) << "}";
    }
    // An empty list closes on the line that opened it, as "[]"; otherwise the bracket gets its own
    // line.
    m_out << (comparison.header.empty() ? "],\n" : "\n  ],\n") << "  \"changes\": [";
    m_first = true;
    for (const EntryChange& change : comparison.entries) {
      PrintChange(change);
    }
    m_out << (m_first ? "]\n" : "\n  ]\n") << "}\n";
  }

 private:
  // Leaves the object open: the caller adds fields that each begin with a comma, and then the
  // closing brace.
  void Start(const char* kind) {
    m_out << (m_first ? "\n" : ",\n") << "    {\"kind\": \"" << kind << "\"";
    m_first = false;
  }

  // Records and digests are read with the same index, so the entries must hold one digest per
  // record, in record order.
  void OldEntry(std::size_t i) {
    m_out << ", \"oldIndex\": " << i
          << ", \"oldSize\": " << m_report.before.reader.Records()[i].uncompressedSize
          << ", \"oldSha256\": \"" << HexOfDigest(m_report.before.entries[i].content) << "\"";
  }

  void NewEntry(std::size_t j) {
    m_out << ", \"newIndex\": " << j
          << ", \"newSize\": " << m_report.after.reader.Records()[j].uncompressedSize
          << ", \"newSha256\": \"" << HexOfDigest(m_report.after.entries[j].content) << "\"";
    if (m_report.names && j < m_report.names->paths.size()) {
      m_out << ", ";
      PrintPath(m_out, "path", m_report.names->paths[j]);
    }
  }

  // The last indexes are included in the run: oldFirst 16 with oldCount 4 gives oldLast 19. Both
  // counts must be at least 1.
  void Run(const EntryChange& change) {
    m_out << ", \"oldFirst\": " << change.oldFirst
          << ", \"oldLast\": " << change.oldFirst + change.oldCount - 1
          << ", \"newFirst\": " << change.newFirst
          << ", \"newLast\": " << change.newFirst + change.newCount - 1;
  }

  void PrintChange(const EntryChange& change) {
    switch (change.kind) {
      case Kind::kChanged:
        Start("changed");
        OldEntry(change.oldFirst);
        NewEntry(change.newFirst);
        m_out << "}";
        break;
      case Kind::kRemoved:
        for (std::size_t i = change.oldFirst; i < change.oldFirst + change.oldCount; ++i) {
          Start("removed");
          OldEntry(i);
          m_out << "}";
        }
        break;
      case Kind::kAdded:
        for (std::size_t j = change.newFirst; j < change.newFirst + change.newCount; ++j) {
          Start("added");
          NewEntry(j);
          m_out << "}";
        }
        break;
      case Kind::kMoved:
        Start("moved");
        Run(change);
        m_out << ", \"shift\": " << change.Shift() << ", \"cause\": " << JsonString(Cause(change))
              << "}";
        break;
      case Kind::kOtherBytes:
        Start("otherBytes");
        Run(change);
        m_out << "}";
        break;
    }
  }

  std::ostream& m_out;
  const DiffReport& m_report;
  bool m_first = true;
};

}  // namespace

std::string GroupedNumber(std::size_t number) {
  std::string digits = std::to_string(number);
  // Commas go in from the right, so an insertion does not shift the places still to come: 1234567
  // has 7 digits, gets commas at 4 and then at 1, and becomes "1,234,567". The position is signed
  // because a short number starts below zero: 12 gives -1, and the loop does not run.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

void PrintDiffText(std::ostream& out, const DiffReport& report, bool outIsTerminal) {
  TextPrinter(out, report, outIsTerminal).Print();
}

void PrintDiffJson(std::ostream& out, const DiffReport& report) {
  JsonPrinter(out, report).Print();
}

}  // namespace tessor::cli
