#pragma once

#include <string>
#include <vector>

namespace tessor {

// Something below a dropped folder that could not be added, and why, in words for the user.
struct SkippedDrop {
  std::string path;
  std::string reason;
};

// What a drop appends to the file list, and what it had to leave out.
struct DroppedPaths {
  std::vector<std::string> paths;
  std::vector<SkippedDrop> skipped;
};

// Each dropped path in the drop's order; a folder (not a link to one) is replaced by the regular
// files below it, recursively, in byte order of their paths. Below a folder, a link to a regular
// file counts as a file under the link's own path; links to folders are not followed, so no
// loop can run away; other kinds of file (FIFOs, sockets, devices) are left out silently. A link
// that loops or whose target cannot be reached, and a folder that cannot be read, are listed in
// skipped (in byte order of their paths, after each dropped folder's turn) while every regular
// file that can be found is still added. Anything else dropped is added as it is, existing or
// not: the build reports a missing file. Throws nothing but std::bad_alloc.
DroppedPaths ExpandDroppedPaths(const std::vector<std::string>& dropped);

// One text for an error box: "These dropped items were not added:" and then one line
// "<path>: <reason>" per skipped item, each path with its control bytes shown escaped so that
// it stays on its line. Empty when nothing was skipped.
std::string SkippedDropsMessage(const std::vector<SkippedDrop>& skipped);

}  // namespace tessor
