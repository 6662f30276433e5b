/*
 * Readies the data folder before writing, because the project file is created inside that folder.
 */
#include "project/AutosaveProject.h"

#include "project/ProjectFile.h"

namespace tessor {

void AutosaveProject(const FileList& list, const std::string& packagePath,
                     const DataFolder& dataFolder) {
  dataFolder.MakeReady();
  WriteProjectFile(AutosavePathFor(packagePath, dataFolder.Path()), list.Paths());
}

}  // namespace tessor
