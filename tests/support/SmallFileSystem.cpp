#include "tests/support/SmallFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tessor::testing {

SmallFileSystem::SmallFileSystem(std::size_t bytes) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tessor-small-fs-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    m_reason = std::string("no folder to mount on: ") + std::strerror(errno);
    return;
  }
  m_path = pattern;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tessor-test", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    m_reason = std::string("cannot mount a small tmpfs here (needs root): ") + std::strerror(errno);
    return;
  }
  m_mounted = true;
}

SmallFileSystem::~SmallFileSystem() {
  if (m_mounted) {
    // Detached, so a descriptor a failed test left open cannot keep the mount in place.
    ::umount2(m_path.c_str(), MNT_DETACH);
  }
  if (!m_path.empty()) {
    ::rmdir(m_path.c_str());
  }
}

std::size_t SmallFileSystem::FillUp(const std::string& name) const {
  const int descriptor =
      ::open((*this / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    return 0;
  }
  const std::vector<char> block(4096, 'f');
  std::size_t taken = 0;
  for (;;) {
    const ssize_t written = ::write(descriptor, block.data(), block.size());
    if (written <= 0) {
      break;
    }
    taken += static_cast<std::size_t>(written);
  }
  ::close(descriptor);
  return taken;
}

}  // namespace tessor::testing
