#include "project/FindPattern.h"

#include <algorithm>
#include <utility>

#include "core/base/Utf8.h"

namespace tessor {
namespace {

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// One character of a text: its code point and its length in bytes. A byte that starts no valid
// UTF-8 sequence is a character of its own, with a code above every code point, so that it
// matches only itself.
struct Character {
  std::uint32_t code;
  std::size_t length;
};

constexpr std::uint32_t kLoneByteCodes = 0x110000;

Character CharacterAt(std::string_view text, std::size_t i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x80) {
    return {byte, 1};
  }
  const std::size_t length = Utf8SequenceLength(text, i);
  if (length == 0) {
    return {kLoneByteCodes + byte, 1};
  }
  std::uint32_t code = byte & (0xFFu >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
  }
  return {code, length};
}

// A "[...]" set of a glob starting at pattern[begin]; end is where the pattern goes on after
// it, 0 when the '[' is closed by no ']' and so stands for itself.
struct CharacterSet {
  std::size_t begin = 0;
  std::size_t end = 0;
};

CharacterSet SetAt(std::string_view pattern, std::size_t begin) {
  std::size_t i = begin + 1;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    ++i;
  }
  // A ']' right at the start is one of the set's characters.
  if (i < pattern.size() && pattern[i] == ']') {
    ++i;
  }
  const std::size_t close = pattern.find(']', i);
  return {begin, close == std::string_view::npos ? 0 : close + 1};
}

bool SetHolds(std::string_view pattern, const CharacterSet& set, std::uint32_t code) {
  std::size_t i = set.begin + 1;
  const bool negated = pattern[i] == '!' || pattern[i] == '^';
  if (negated) {
    ++i;
  }
  const std::size_t last = set.end - 1;  // the closing ']'
  // SetAt leaves at least one character between the '[' (and its '!') and the ']'.
  bool found = false;
  while (i < last) {
    const Character low = CharacterAt(pattern, i);
    i += low.length;
    if (i + 1 < last && pattern[i] == '-') {
      const Character high = CharacterAt(pattern, i + 1);
      i += 1 + high.length;
      found = found || (low.code <= code && code <= high.code);
    } else {
      found = found || low.code == code;
    }
  }
  return found != negated;
}

bool HoldsGlobCharacters(std::string_view typed) {
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (typed[i] == '*' || typed[i] == '?' || (typed[i] == '[' && SetAt(typed, i).end != 0)) {
      return true;
    }
  }
  return false;
}

// Whether the glob matches the whole text. A '*' that failed is taken up again one character
// further on, the last '*' only: a later '*' covers whatever an earlier one could have taken.
bool GlobMatches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t afterStar = std::string_view::npos;
  std::size_t starText = 0;
  while (t < text.size()) {
    bool stepped = false;
    if (p < pattern.size()) {
      const char symbol = pattern[p];
      const Character next = CharacterAt(text, t);
      if (symbol == '*') {
        afterStar = ++p;
        starText = t;
        continue;
      }
      if (symbol == '?') {
        ++p;
        t += next.length;
        stepped = true;
      } else if (const CharacterSet set = symbol == '[' ? SetAt(pattern, p) : CharacterSet{};
                 set.end != 0) {
        if (SetHolds(pattern, set, next.code)) {
          p = set.end;
          t += next.length;
          stepped = true;
        }
      } else {
        const std::size_t length = CharacterAt(pattern, p).length;
        if (pattern.substr(p, length) == text.substr(t, length)) {
          p += length;
          t += length;
          stepped = true;
        }
      }
    }
    if (!stepped) {
      if (afterStar == std::string_view::npos) {
        return false;
      }
      p = afterStar;
      starText += CharacterAt(text, starText).length;
      t = starText;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

}  // namespace

FindPattern::FindPattern(std::string typed)
    : m_typed(std::move(typed)), m_glob(HoldsGlobCharacters(m_typed)) {
  if (!m_glob) {
    m_lowered = m_typed;
    std::transform(m_lowered.begin(), m_lowered.end(), m_lowered.begin(), LowerAscii);
  }
}

bool FindPattern::Matches(std::string_view path) const {
  if (m_typed.empty()) {
    return false;
  }
  return m_glob ? MatchesGlobFrom(path) : MatchesPlain(path);
}

bool FindPattern::MatchesPlain(std::string_view path) const {
  return std::search(path.begin(), path.end(), m_lowered.begin(), m_lowered.end(),
                     [](char fromPath, char fromText) {
                       return LowerAscii(fromPath) == fromText;
                     }) != path.end();
}

bool FindPattern::MatchesGlobFrom(std::string_view path) const {
  // The whole path, then each tail that starts a name; a glob that starts with '*' already
  // covers every tail from the whole path.
  std::size_t start = 0;
  while (true) {
    if (GlobMatches(m_typed, path.substr(start))) {
      return true;
    }
    if (m_typed.front() == '*') {
      return false;
    }
    const std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      return false;
    }
    start = slash + 1;
  }
}

std::vector<std::int32_t> MatchingRows(const FileList& list, const FindPattern& pattern) {
  std::vector<std::int32_t> rows;
  if (pattern.Empty()) {
    return rows;
  }
  const std::int32_t count = list.Count();
  for (std::int32_t row = 0; row < count; ++row) {
    if (pattern.Matches(list.PathAt(row))) {
      rows.push_back(row);
    }
  }
  return rows;
}

}  // namespace tessor
