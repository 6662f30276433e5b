#pragma once

#include <string>

namespace tessor {

// True when something exists at the path and it is not a folder: what a build counts as a
// present item. A FIFO or a device counts too; its step then fails on it rather than calling it
// missing.
bool NamesSomethingButAFolder(const std::string& path);

}  // namespace tessor
