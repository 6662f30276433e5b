#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "core/base/FileDescriptor.h"

namespace tessor {

enum class ReadLock {
  kShared,  // other readers are admitted; a writer holding the file (every save locks its
            // target exclusively) is refused
  kNone,
};

// Opens an existing regular file for reading; every file the program reads goes through here.
// The open never blocks, so a FIFO in a file's place cannot hang the caller, and only regular
// files pass: a folder gives EFOpenError with "Is a directory", a device, FIFO or socket
// "Not a regular file". Throws EFOpenError naming the full path.
FileDescriptor OpenRegularFileForReading(const std::string& path,
                                         ReadLock lock = ReadLock::kShared);

// An open regular file and what the system said of it once it was open: a reader that needs
// the size or identity takes them from here instead of asking again.
struct OpenedFile {
  FileDescriptor file;
  struct stat info {};
  std::string path;  // as it was opened by, to name the file in a failure to read it
};

// Whether the caller looked at the path a moment ago and found a regular file there: that look
// then stands for the one taken before opening, which keeps devices unopened. Either way the
// file is looked at again once open, and only a regular file passes.
enum class EarlierLook { kNone, kRegularFile };

// Opens as OpenRegularFileForReading does, and throws the same.
OpenedFile OpenRegularFileWithInfo(const std::string& path, ReadLock lock = ReadLock::kShared,
                                   EarlierLook earlier = EarlierLook::kNone);

// Reads until count bytes are in or the file ends, going on after interruptions; returns how
// many were read. Throws EReadError "Stream read error" with the system's errno and file (the
// path the descriptor was opened by) when the system reports a read error.
std::size_t ReadFully(int descriptor, void* buffer, std::size_t count, const std::string& file);

// Reads the rest of the file, however long: sizeHint bytes are room for a first read (the size
// the file claims; /proc files claim 0). Throws EReadError as ReadFully does, EOutOfMemory when
// more than maxBytes would be read.
std::string ReadToEnd(int descriptor, std::size_t sizeHint, std::size_t maxBytes,
                      const std::string& file);

}  // namespace tessor
