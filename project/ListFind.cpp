/*
 * Keeps the matching rows as an ascending cache that the stepping methods search by bisection.
 * SetText empties it, and Matches refills it once the list's revision differs from the one
 * searched; Next, Previous and PositionOf all go through Matches first. Matches returns the cache
 * itself, so a later refill changes what the caller holds.
 */
#include "project/ListFind.h"

#include <algorithm>
#include <utility>

namespace tessor {

void ListFind::SetText(std::string text) {
  m_pattern = FindPattern(std::move(text));
  m_matches.clear();
  m_revision.reset();
}

const std::vector<std::int32_t>& ListFind::Matches(const FileList& list) {
  const std::optional<std::uint64_t> revision = list.Revision();
  if (!m_revision || m_revision != revision) {
    m_matches = MatchingRows(list, m_pattern);
    m_revision = revision;
  }
  return m_matches;
}

std::optional<std::int32_t> ListFind::Next(const FileList& list, std::int32_t row, bool fromRow) {
  const std::vector<std::int32_t>& matches = Matches(list);
  if (matches.empty()) {
    return std::nullopt;
  }
  // With matches 2, 5, 9 and row 5, lower_bound stops at 5 and upper_bound at 9; from 9,
  // upper_bound reaches the end and 2 is returned.
  const auto next = fromRow ? std::lower_bound(matches.begin(), matches.end(), row)
                            : std::upper_bound(matches.begin(), matches.end(), row);
  return next != matches.end() ? *next : matches.front();
}

std::optional<std::int32_t> ListFind::Previous(const FileList& list, std::int32_t row) {
  const std::vector<std::int32_t>& matches = Matches(list);
  if (matches.empty()) {
    return std::nullopt;
  }
  const auto after = std::lower_bound(matches.begin(), matches.end(), row);
  return after != matches.begin() ? *(after - 1) : matches.back();
}

std::optional<std::size_t> ListFind::PositionOf(const FileList& list, std::int32_t row) {
  const std::vector<std::int32_t>& matches = Matches(list);
  const auto at = std::lower_bound(matches.begin(), matches.end(), row);
  if (at == matches.end() || *at != row) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(at - matches.begin()) + 1;
}

}  // namespace tessor
