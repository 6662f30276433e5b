/*
 * Creates folders for extraction and holds them open by descriptor. Subfolders are made and opened
 * relative to the parent's descriptor, so renaming the parent meanwhile does not divert them;
 * their path text serves for messages.
 */
#include "project/ExtractFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/Errors.h"

namespace tessor {

std::string PathInFolder(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  for (const char c : folder) {
    // Skips a separator that follows another, so "a//b" becomes "a/b".
    if (c != '/' || path.empty() || path.back() != '/') {
      path += c;
    }
  }
  if (!path.empty() && path.back() != '/') {
    path += '/';
  }
  return path + name;
}

ExtractFolder::ExtractFolder(const std::string& path) : m_path(path) {
  // An existing name is accepted here; O_DIRECTORY below then refuses it unless it is a folder.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    throw CannotCreateFile(path, errno);
  }
  m_descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_descriptor < 0) {
    throw CannotCreateFile(path, errno);
  }
}

ExtractFolder::ExtractFolder(const ExtractFolder& parent, const std::string& name)
    : m_path(parent.PathOf(name)) {
  if (::mkdirat(parent.Descriptor(), name.c_str(), 0777) != 0 && errno != EEXIST) {
    throw CannotCreateFile(m_path, errno);
  }
  m_descriptor =
      ::openat(parent.Descriptor(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // Throwing from a constructor skips the destructor, but no descriptor is open yet.
  if (m_descriptor < 0) {
    throw CannotCreateFile(m_path, errno);
  }
}

ExtractFolder::~ExtractFolder() {
  ::close(m_descriptor);
}

bool ExtractFolder::Holds(const std::string& name) const {
  struct stat info {};
  return ::fstatat(m_descriptor, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace tessor
