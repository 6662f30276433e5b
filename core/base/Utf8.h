#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessor {

// Length of the valid multi-byte UTF-8 sequence starting at bytes[i] (two to four bytes), 0 when
// there is none: no overlong forms, no surrogates, nothing above U+10FFFF. An ASCII byte starts
// no such sequence; callers pass it through themselves.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i);

// True when every byte belongs to a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view bytes);

// The first maxCharacters characters of text: a valid sequence counts as one character, any
// other byte as one, so a cut never falls inside a character.
std::string FirstCharacters(std::string_view text, std::size_t maxCharacters);

}  // namespace tessor
