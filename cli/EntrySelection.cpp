/*
 * Turns the text of an --index option into ranges, and those ranges into entry numbers. Parsing
 * checks only the form of the text; SelectedEntries checks it against the package's entry count,
 * so it has to run after the package is open.
 */
#include "cli/EntrySelection.h"

#include <algorithm>
#include <charconv>

#include "cli/UsageError.h"

namespace tessor::cli {
namespace {

std::size_t ParseNumber(const std::string& part, const std::string& whole) {
  std::size_t value = 0;
  const char* end = part.data() + part.size();
  const auto [stop, error] = std::from_chars(part.data(), end, value);
  if (part.empty() || error != std::errc() || stop != end) {
    throw UsageError("--index " + whole + ": '" + part +
                     "' is not an entry number (0, 1, ...; ranges as 2-5, lists as 1,4)");
  }
  return value;
}

}  // namespace

std::vector<EntryRange> ParseEntrySelection(const std::string& text) {
  std::vector<EntryRange> ranges;
  std::size_t start = 0;
  // The <= lets a trailing comma yield one last empty part, which ParseNumber refuses: for "1,"
  // start becomes 2, the size of the text. After the last part start is size + 1, which ends the
  // loop.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string part = text.substr(start, comma - start);
    const std::size_t dash = part.find('-');
    EntryRange range;
    range.first = ParseNumber(part.substr(0, dash), text);
    range.last = dash == std::string::npos ? range.first : ParseNumber(part.substr(dash + 1), text);
    if (range.last < range.first) {
      throw UsageError("--index " + text + ": the range " + part + " runs backwards");
    }
    ranges.push_back(range);
    start = comma + 1;
  }
  return ranges;
}

std::vector<std::size_t> SelectedEntries(const std::vector<EntryRange>& ranges, std::size_t count) {
  std::vector<bool> chosen(count, false);
  for (const EntryRange& range : ranges) {
    // Checking last is enough, since parsing has ensured first <= last.
    if (range.last >= count) {
      throw UsageError("no entry " + std::to_string(range.last) + ": the package holds " +
                       std::to_string(count) + (count == 1 ? " entry" : " entries"));
    }
    std::fill(chosen.begin() + static_cast<std::ptrdiff_t>(range.first),
              chosen.begin() + static_cast<std::ptrdiff_t>(range.last) + 1, true);
  }
  std::vector<std::size_t> entries;
  for (std::size_t i = 0; i < count; ++i) {
    if (chosen[i]) {
      entries.push_back(i);
    }
  }
  return entries;
}

}  // namespace tessor::cli
