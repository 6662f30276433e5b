#include "project/AutosaveProject.h"

#include "project/DataFolder.h"
#include "project/ProjectFile.h"

namespace tessor {

void AutosaveProject(const FileList& list, const std::string& packagePath) {
  AutosaveProject(list, packagePath, DataFolderPath());
}

void AutosaveProject(const FileList& list, const std::string& packagePath,
                     const std::string& dataFolderPath) {
  WriteProjectFile(AutosavePathFor(packagePath, dataFolderPath, kPosixPathSyntax), list.Paths());
}

}  // namespace tessor
