#include "core/io/ReadableFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/base/AbsolutePath.h"
#include "core/base/Errors.h"
#include "core/base/OutOfMemoryBoundary.h"

namespace tessor {
namespace {

constexpr const char* kNotRegularFileText = "Not a regular file";

void RequireRegularFile(const std::string& path, const struct stat& info) {
  if (S_ISDIR(info.st_mode)) {
    throw CannotOpenFile(path, EISDIR);
  }
  if (!S_ISREG(info.st_mode)) {
    throw EFOpenError("Cannot open file \"" + LexicallyAbsolutePath(path) + "\". " +
                      kNotRegularFileText);
  }
}

}  // namespace

OpenedFile OpenRegularFileWithInfo(const std::string& path, ReadLock lock, EarlierLook earlier) {
  // Looked at before opening too: opening a device can have effects of its own (a tape
  // rewinds, a watchdog starts).
  OpenedFile opened;
  opened.path = path;
  if (earlier == EarlierLook::kNone) {
    if (::stat(path.c_str(), &opened.info) != 0) {
      throw CannotOpenFile(path, errno);
    }
    RequireRegularFile(path, opened.info);
  }
  opened.file = FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!opened.file.IsOpen()) {
    throw CannotOpenFile(path, errno);
  }
  // The name may have been pointed elsewhere between the two looks.
  if (::fstat(opened.file.Get(), &opened.info) != 0) {
    throw CannotOpenFile(path, errno);
  }
  RequireRegularFile(path, opened.info);
  if (lock == ReadLock::kShared && ::flock(opened.file.Get(), LOCK_SH | LOCK_NB) != 0) {
    throw CannotOpenFile(path, errno);
  }
  return opened;
}

FileDescriptor OpenRegularFileForReading(const std::string& path, ReadLock lock) {
  return OpenRegularFileWithInfo(path, lock).file;
}

std::size_t ReadFully(int descriptor, void* buffer, std::size_t count, const std::string& file) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(descriptor, bytes + done, count - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      throw StreamReadError(errno, file);
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::string ReadToEnd(int descriptor, std::size_t sizeHint, std::size_t maxBytes,
                      const std::string& file) {
  return WithOutOfMemoryAsFailure([&] {
    std::string bytes;
    // One spare byte, so the read that finds the end needs no second allocation.
    bytes.resize(std::min(sizeHint, maxBytes) + 1);
    std::size_t done = 0;
    for (;;) {
      done += ReadFully(descriptor, bytes.data() + done, bytes.size() - done, file);
      if (done < bytes.size()) {
        break;
      }
      if (done > maxBytes) {
        throw EOutOfMemory(kOutOfMemoryMessage);
      }
      // The file grew since it was measured, or claims no size (a /proc file).
      bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
    }
    bytes.resize(done);
    return bytes;
  });
}

}  // namespace tessor
