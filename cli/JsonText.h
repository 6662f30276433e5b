#pragma once

#include <string>
#include <string_view>

namespace tessor::cli {

// The bytes as a JSON string literal, quotes included. Valid UTF-8 passes through; each byte
// that is not part of a valid UTF-8 sequence becomes \u00XX with the byte's value, so any path
// gives valid JSON and ASCII paths read as themselves. For bytes that are not valid UTF-8
// (IsValidUtf8) this is lossy (byte FF and the character U+00FF read the same), so callers add
// the bytes in hex beside it.
std::string JsonString(std::string_view bytes);

}  // namespace tessor::cli
