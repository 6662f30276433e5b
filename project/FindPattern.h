#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/FileList.h"

namespace tessor {

// What the find bar looks for in the rows' paths, as typed. Text holding '*' or '?', or a '['
// closed later by ']', is a glob; any other text is a plain substring.
//
// Plain text matches anywhere in the path and ignores the case of the letters A to Z (other
// characters match as they are), which is what users expect of a find box. A glob keeps the
// case, as the shell's does, so "*.PNG" and "*.png" tell the two apart; it matches the whole
// path or any tail of it that starts right after a '/', so "*.png" finds every PNG and
// "sprites/*" everything below a folder named sprites. In a glob '*' runs over any characters,
// '/' included; '?' is one character (a whole UTF-8 sequence); "[abc]", "[a-z]" and "[!abc]" (or
// "[^abc]") are sets of characters, a ']' first in a set is one of its characters. Paths are
// matched as their bytes, which the list shows as UTF-8.
class FindPattern {
 public:
  explicit FindPattern(std::string typed);

  bool Empty() const noexcept { return m_typed.empty(); }
  bool IsGlob() const noexcept { return m_glob; }
  bool Matches(std::string_view path) const;

 private:
  bool MatchesPlain(std::string_view path) const;
  bool MatchesGlobFrom(std::string_view path) const;

  std::string m_typed;
  // The plain text with A to Z lowered, searched for in the lowered path.
  std::string m_lowered;
  bool m_glob = false;
};

// The rows of list whose paths pattern matches, in list order; none for an empty pattern.
std::vector<std::int32_t> MatchingRows(const FileList& list, const FindPattern& pattern);

}  // namespace tessor
