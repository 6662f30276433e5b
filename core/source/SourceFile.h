#pragma once

#include <string>

#include "core/format/MemoryStream.h"

namespace tessor {

// True when something exists at the path and it is not a folder.
bool NamesSomethingButAFolder(const std::string& path);

// Reads the whole file into the stream (size = file length, position 0). The file is read
// under a shared lock, so a file that a writer holds locked is refused.
// Throws EFOpenError (cannot open or lock), EStreamError (2 GiB or more, or no memory),
// EReadError (fewer bytes than its length).
void ReadSourceFile(const std::string& path, MemoryStream& stream);

}  // namespace tessor
