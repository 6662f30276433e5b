#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessor {

// Room of the list that fuzzed project texts are loaded into: small, so that most inputs run
// it out and the partial load is exercised.
inline constexpr std::int32_t kFuzzListRoom = 8;

// True for the text the editor itself writes: no zero byte, every line ended by CR LF, and no
// CR or LF anywhere else.
bool IsCanonicalProjectText(std::string_view bytes);

// Decodes bytes as a project file, loads the paths into a list of room maxEntries and deletes
// the entries of odd length from it, checking what must hold for any input on the way. Returns
// the first rule broken, or an empty text when all hold.
std::string ProjectTextProblem(std::string_view bytes, std::int32_t maxEntries);

}  // namespace tessor
