#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessor {

// The most of a path a list row shows. A path the system can open is shorter (PATH_MAX), so
// every real path shows whole; a longer one (a project line that is no path, megabytes long)
// would cost every paint of its row the shaping of all its text.
inline constexpr std::size_t kLongestShownPathBytes = 4096;

// The part of path a row shows: all of it up to kLongestShownPathBytes, else its start, cut
// before a UTF-8 sequence that would not fit whole.
std::string_view ShownPathPart(std::string_view path);

// True when a row shows only part of path.
inline bool PathShownCut(std::string_view path) {
  return path.size() > kLongestShownPathBytes;
}

}  // namespace tessor
