#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/format/PackageReader.h"
#include "core/verify/EntryDigests.h"

namespace tessor {

// One header field that differs between two packages, its values as text.
struct HeaderDifference {
  std::string field;  // "passwordOption", "passwordDigest", ... as list --json names them
  std::string oldValue;
  std::string newValue;
};

// A run of entries that differ in one way. Ranges are inclusive; a side that has no entries in
// the run (the new side of a removal) has count 0 and its first is where they would stand.
struct EntryChange {
  enum class Kind {
    kChanged,     // one old entry, one new entry, other content
    kRemoved,     // old entries with no counterpart
    kAdded,       // new entries with no counterpart
    kMoved,       // the same content at another position: every entry of the run by `shift`
    kOtherBytes,  // the same content at the same position, stored as other bytes
  };
  Kind kind = Kind::kChanged;
  std::size_t oldFirst = 0;
  std::size_t oldCount = 0;
  std::size_t newFirst = 0;
  std::size_t newCount = 0;
  // Changed: the entries' uncompressed sizes before and after. Removed and added runs of one
  // entry: its uncompressed size on its side.
  std::int64_t oldSize = 0;
  std::int64_t newSize = 0;
  // Moved: what put the run out of place, the nearest removals and additions before it, as old
  // and new ranges (either may be empty).
  std::size_t causeOldFirst = 0;
  std::size_t causeOldCount = 0;
  std::size_t causeNewFirst = 0;
  std::size_t causeNewCount = 0;

  // New position minus old position, for a moved run.
  std::ptrdiff_t Shift() const noexcept {
    return static_cast<std::ptrdiff_t>(newFirst) - static_cast<std::ptrdiff_t>(oldFirst);
  }
};

struct PackageComparison {
  std::vector<HeaderDifference> header;
  std::vector<EntryChange> entries;  // in the order of the entries
  std::size_t sameCount = 0;         // entries paired with one of the same content
  std::size_t movedCount = 0;        // of those, at another position
  std::size_t otherBytesCount = 0;   // of those, stored as other bytes
  std::size_t changedCount = 0;
  std::size_t removedCount = 0;
  std::size_t addedCount = 0;
  bool bytesCompared = false;

  // True when nothing compared differs: header, content, and with bytes compared, every
  // record's stored bytes and position as well.
  bool Same() const noexcept;
};

// Compares two packages by their headers and their entries' digests (DigestEntries of each,
// none of them damaged). Entries are paired by content (AlignDigests), so one entry left out
// shows as a removal and a run moved up, not as a change of everything after it. Without
// compareBytes the filler is ignored and the option flags are compared as on or off, since a
// build draws both at random; with it they are compared byte for byte, and so is each record's
// stored form. Throws EOutOfMemory.
PackageComparison ComparePackages(const PackageReader& oldReader,
                                  const std::vector<EntryDigest>& oldEntries,
                                  const PackageReader& newReader,
                                  const std::vector<EntryDigest>& newEntries, bool compareBytes);

}  // namespace tessor
