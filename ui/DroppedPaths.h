#pragma once

#include <string>
#include <vector>

namespace tessor::ui {

// The paths a drop appends to the file list: each dropped path in the drop's order, a folder
// replaced by the regular files below it, recursively, in byte order of their paths. Links to
// folders are not followed, so a link loop cannot run away. Throws
// std::filesystem::filesystem_error when a folder cannot be read.
std::vector<std::string> ExpandDroppedPaths(const std::vector<std::string>& dropped);

}  // namespace tessor::ui
