#pragma once

#include <string>
#include <string_view>

namespace tessor {

// The first line of the caches this build writes: it names the zlib in use, so kept inputs
// hold only the lines below it and are tried after it too, whatever zlib runs them.
const std::string& RecordCacheFormatLine();

// Parses bytes as the record cache a build finds in the user's cache folder, alone and after
// RecordCacheFormatLine, checking what a build relies on for whatever parses. Returns the first
// rule broken, or an empty text when all hold; parsed counts the parses that succeeded.
std::string RecordCacheProblem(std::string_view bytes, int* parsed = nullptr);

}  // namespace tessor
