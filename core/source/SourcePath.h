#pragma once

#include <string>

namespace tessor {

// The file a list entry names when its relative entries are taken from folder: an absolute or
// empty entry as it is, a relative one below folder ("" is the working folder, which leaves the
// entry as it is). The entry stays the list's text; only opening the source uses this.
std::string SourcePathOf(const std::string& entry, const std::string& folder);

}  // namespace tessor
