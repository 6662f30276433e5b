#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "project/policy/DataFolder.h"

namespace tessor {

// A window closes without a question, so a list it never saved is kept instead: as an ordinary
// project file in the data folder, named after the moment it was kept. Only the newest few are
// kept; each loads as any project does.

// How many recovery projects the data folder keeps.
inline constexpr std::size_t kKeptRecoveryProjects = 5;

// "recovery-YYYYMMDD-HHMMSS.tpk" for that local time; number 2 and above, for a name already
// taken in the same second, adds "-<number>" before the extension.
std::string RecoveryProjectName(const std::tm& localTime, int number = 1);

// Writes entries into folder as a new recovery project named after localTime, under the first
// free name, through the same safe save as every project file (a temporary file renamed into
// place). Relative entries are made absolute against projectFolder (the folder they were found
// in; "" for the working folder), so that the copy names the same files from the data folder.
// Then removes the oldest recovery projects beyond keep; other files are never touched.
// Returns the path written. Throws EFCreateError (the folder cannot be made or written, an
// entry holds a line break) or EWriteError, with nothing removed.
std::string KeepRecoveryProject(const DataFolder& folder, const std::tm& localTime,
                                const std::vector<std::string>& entries,
                                const std::string& projectFolder,
                                std::size_t keep = kKeptRecoveryProjects);

// The recovery projects in folder, oldest first, by the time and number in their names.
std::vector<std::string> RecoveryProjectsIn(const std::string& folder);

}  // namespace tessor
