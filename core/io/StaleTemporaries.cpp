#include "core/io/StaleTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>
#include <optional>
#include <string_view>

#include "core/base/FileDescriptor.h"
#include "core/io/PathParts.h"

namespace tessor {
namespace {

// The process id in "<pid>-<counter>", the part of a temporary file's name after its stem.
std::optional<pid_t> WriterOf(std::string_view rest) {
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) {
    return std::nullopt;
  }
  for (const char c : rest.substr(dash + 1)) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
  if (error != std::errc() || end != rest.data() + dash || pid <= 0) {
    return std::nullopt;
  }
  return pid;
}

bool IsGoneOrThisProcess(pid_t pid) {
  // EPERM: alive, only not ours to signal.
  return pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
}

// Removes path when its lock is free, while holding that lock, and only when the name still
// shows the file that was locked.
bool RemoveWhenUnlocked(const std::string& path) {
  const FileDescriptor file(
      ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened {};
  if (!file.IsOpen() || ::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
      ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
    return false;
  }
  struct stat named {};
  return ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino && ::unlink(path.c_str()) == 0;
}

}  // namespace

std::string TemporaryStemFor(const std::string& target) {
  return FolderOf(target) + "/." + NameOf(target) + ".tmp-";
}

std::size_t RemoveStaleTemporaries(const std::string& target) noexcept {
  try {
    const std::string folder = FolderOf(target);
    const std::string prefix = "." + NameOf(target) + ".tmp-";
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), &::closedir);
    if (entries == nullptr) {
      return 0;
    }
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(entries.get())) {
      const std::string_view name = entry->d_name;
      if (!name.starts_with(prefix)) {
        continue;
      }
      const std::optional<pid_t> writer = WriterOf(name.substr(prefix.size()));
      if (writer && IsGoneOrThisProcess(*writer) &&
          RemoveWhenUnlocked(folder + "/" + std::string(name))) {
        ++removed;
      }
    }
    return removed;
  } catch (...) {
    return 0;  // out of memory for a name: the files stay, as before
  }
}

}  // namespace tessor
