#pragma once

#include <string>

#include "project/PathSyntax.h"

namespace tessor {

// The folder named "data" beside the program file, with a final separator. A program at a root
// keeps the root's separator and gets the appended one as well ("C:\\data\", "//data/").
// The folder is never created here: autosave fails while it is missing.
std::string DataFolderPathFor(const std::string& programPath, const PathSyntax& syntax);

// Where autosave writes for a package: the data folder, the package file's name without its
// extension, ".tpk". A dot in a folder name never starts an extension.
std::string AutosavePathFor(const std::string& packagePath, const std::string& dataFolderPath,
                            const PathSyntax& syntax);

// The running program's file, from /proc/self/exe. Throws EFOpenError when it cannot be read.
std::string ProgramFilePath();
// DataFolderPathFor the running program, with this system's syntax.
std::string DataFolderPath();
// AutosavePathFor the package, in DataFolderPath(), with this system's syntax.
std::string AutosavePath(const std::string& packagePath);

}  // namespace tessor
