#pragma once

#include <string>

#include "core/FileDescriptor.h"

namespace tessor {

// Opens an existing file for reading under a shared lock: other readers are admitted, a writer
// holding the file (every save locks its target exclusively) is refused. Non-blocking, so a FIFO
// does not hang the caller waiting for a writer. Throws EFOpenError naming the full path.
FileDescriptor OpenForSharedReading(const std::string& path);

}  // namespace tessor
