#pragma once

#include <string>

namespace tessor {

// A new file, open for reading and writing, in folder that no name leads to, so that no way out
// of the program, a kill included, leaves it behind: unnamed where the file system can
// (O_TMPFILE), otherwise a hidden file named after stem whose name is removed the moment it is
// made. The descriptor, or -1 with errno set when neither can be made.
int OpenNamelessFile(const std::string& folder, const std::string& stem);

}  // namespace tessor
