#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "project/FileList.h"
#include "project/FindPattern.h"

namespace tessor {

// The find bar's search of the list: the rows matching the text last given, found again only
// when the text or the list's paths have changed since (marks leave the matches as they are).
// Going on from a row wraps round the list's ends.
class ListFind {
 public:
  void SetText(std::string text);
  const std::vector<std::int32_t>& Matches(const FileList& list);
  // The first match after row, or at it too when fromRow; past the last match, the first.
  std::optional<std::int32_t> Next(const FileList& list, std::int32_t row, bool fromRow);
  // The last match before row; before the first, the last.
  std::optional<std::int32_t> Previous(const FileList& list, std::int32_t row);
  // Where row stands among the matches, from 1; none when it is not a match.
  std::optional<std::size_t> PositionOf(const FileList& list, std::int32_t row);

 private:
  FindPattern m_pattern{std::string()};
  std::vector<std::int32_t> m_matches;
  // The list's revision the matches were found in.
  std::optional<std::uint64_t> m_revision;
};

}  // namespace tessor
