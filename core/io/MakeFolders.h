#pragma once

#include <string>

namespace tessor {

// mkdir -p: makes the folder and any missing folders above it, each new one private to the user
// (mode 0700), as the base directory convention asks of per-user folders. A folder that is
// already there is left as it is. Throws EFCreateError naming the first folder that could not
// be made, or path itself when something other than a folder is there.
void MakeFolders(const std::string& path);

}  // namespace tessor
