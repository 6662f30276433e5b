#include "project/ProjectFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <new>
#include <stdexcept>

#include "core/Errors.h"
#include "project/ProjectText.h"
#include "core/SafeFileWriter.h"
#include "core/SharedRead.h"

namespace tessor {
namespace {

std::string ReadToEnd(int descriptor, std::size_t expectedSize) {
  std::string bytes;
  try {
    // One spare byte, so the read that reports the end needs no second allocation.
    bytes.resize(expectedSize + 1);
    std::size_t done = 0;
    for (;;) {
      if (done == bytes.size()) {
        bytes.resize(bytes.size() * 2);  // the file grew since fstat, or has no size (a pipe)
      }
      const ssize_t got = ::read(descriptor, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        throw EReadError(kStreamReadMessage);
      }
      if (got == 0) {
        break;
      }
      done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
  } catch (const std::length_error&) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  return bytes;
}

}  // namespace

void WriteProjectFile(const std::string& path, const std::vector<std::string>& paths) {
  SafeFileWriter file(path);
  std::string text;
  try {
    text = EncodeProjectText(paths);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  file.Write(text.data(), text.size());
  file.Commit();
}

std::vector<std::string> ReadProjectFile(const std::string& path) {
  const FileDescriptor file = OpenForSharedReading(path);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    throw CannotOpenFile(path, errno);
  }
  // A folder opens for reading here but is no project file; refuse it where opening fails.
  if (S_ISDIR(info.st_mode)) {
    throw CannotOpenFile(path, EISDIR);
  }
  const std::size_t expectedSize = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  const std::string bytes = ReadToEnd(file.Get(), expectedSize);
  try {
    return DecodeProjectText(bytes);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
}

}  // namespace tessor
