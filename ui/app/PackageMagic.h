#pragma once

#include <string>

namespace tessor::ui {

// Whether the file at path starts as a package does, by the same bytes the desktop's file type
// goes by: the signature 0x50, then option flags below 32 at offsets 1 and 18, which no text
// starting with a "P" has. Reads only a regular file, and never blocks on a FIFO or device;
// false when the file cannot be read.
bool StartsLikePackage(const std::string& path);

}  // namespace tessor::ui
