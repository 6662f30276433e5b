#pragma once

#include <string>
#include <vector>

namespace tessor {

// A project file travels with its assets, so its relative entries name files below the
// project's own folder, whatever the working folder of the program that reads it.

// The folder the relative entries of the project file at projectPath are found in: FolderOf the
// path, except "" for a bare file name, so that its entries stay as written (SourcePathOf reads
// "" as the working folder).
std::string ProjectFolderOf(const std::string& projectPath);

// Each entry as the path of its file from the working folder (SourcePathOf each one).
std::vector<std::string> EntryFiles(const std::vector<std::string>& entries,
                                    const std::string& projectFolder);

// Each entry as an absolute path of its file, for a copy of the project kept in another folder
// (where the relative entries would name other files). Absolute and empty entries stay as they
// are; nothing else is changed in them (no "." or ".." resolved, no symlink followed).
std::vector<std::string> AbsoluteEntries(const std::vector<std::string>& entries,
                                         const std::string& projectFolder);

}  // namespace tessor
