#pragma once

#include <string>

#include "project/FileList.h"
#include "project/policy/DataFolder.h"

namespace tessor {

// Writes the list's paths as a project file named after the package into the data folder,
// replacing any file of that name; a per-user data folder is made first when missing. Throws
// what WriteProjectFile throws: EFCreateError naming the project file's full path when a data
// folder that is never made is missing, or naming the folder that could not be made, or when a path
// in the list holds CR or LF.
void AutosaveProject(const FileList& list, const std::string& packagePath,
                     const DataFolder& dataFolder);

}  // namespace tessor
