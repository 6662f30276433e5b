#pragma once

#include <string>

#include "project/FileList.h"

namespace tessor {

// Writes the list's paths as a project file named after the package into the data folder
// beside the program, replacing any file of that name. Throws what WriteProjectFile throws:
// EFCreateError naming the project file's full path when the data folder is missing or a path
// in the list holds CR or LF.
void AutosaveProject(const FileList& list, const std::string& packagePath);

// The same into the given data folder (a path with its final "/").
void AutosaveProject(const FileList& list, const std::string& packagePath,
                     const std::string& dataFolderPath);

}  // namespace tessor
