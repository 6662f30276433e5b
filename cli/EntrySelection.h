#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tessor::cli {

// Entries chosen by number on the command line: "7", "2-5", "0,4-6,9" (from 0, ranges
// inclusive, in any order, overlaps allowed).
struct EntryRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

// Throws UsageError naming what is wrong: an empty part, a range that runs backwards, anything
// that is not a number.
std::vector<EntryRange> ParseEntrySelection(const std::string& text);

// The chosen entries of a package of `count` entries, each once, in order. Throws UsageError
// "no entry N: the package holds COUNT" for a number past the end.
std::vector<std::size_t> SelectedEntries(const std::vector<EntryRange>& ranges, std::size_t count);

}  // namespace tessor::cli
