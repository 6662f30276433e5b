#include "tests/support/SmallFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tessor::testing {
namespace {

// Runs a shell command quietly; true when it succeeded. The paths given are mkdtemp's, with no
// character a shell would take apart.
bool RunQuietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

SmallFileSystem::SmallFileSystem(SmallFileSystemKind kind, std::size_t bytes) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tessor-small-fs-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    m_reason = std::string("no folder to mount on: ") + std::strerror(errno);
    return;
  }
  m_path = pattern;
  if (kind == SmallFileSystemKind::kTmpfs) {
    MountTmpfs(bytes);
  } else {
    MountExt2Image(bytes);
  }
}

void SmallFileSystem::MountTmpfs(std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tessor-test", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    m_reason = std::string("cannot mount a small tmpfs here (needs root): ") + std::strerror(errno);
    return;
  }
  m_mounted = true;
}

void SmallFileSystem::MountExt2Image(std::size_t bytes) {
  m_image = m_path + ".img";
  const int descriptor = ::open(m_image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const bool sized = descriptor >= 0 && ::ftruncate(descriptor, static_cast<off_t>(bytes)) == 0;
  if (descriptor >= 0) {
    ::close(descriptor);
  }
  if (!sized) {
    m_reason = std::string("cannot make the image: ") + std::strerror(errno);
    return;
  }
  // No blocks reserved for root, so the test's root and its unprivileged writer see one room.
  if (!RunQuietly("mkfs.ext2 -q -F -m 0 " + m_image)) {
    m_reason = "mkfs.ext2 is missing or failed";
    return;
  }
  if (!RunQuietly("mount -o loop,nosuid,nodev " + m_image + " " + m_path)) {
    m_reason = "cannot mount an ext2 image on a loop device here (needs root and /dev/loop*)";
    return;
  }
  m_mounted = true;
}

SmallFileSystem::~SmallFileSystem() {
  if (m_mounted) {
    // Detached, so a descriptor a failed test left open cannot keep the mount in place; a loop
    // device set up by mount is let go with it.
    ::umount2(m_path.c_str(), MNT_DETACH);
  }
  if (!m_image.empty()) {
    ::unlink(m_image.c_str());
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
  // Settled on the disk, so that what the file system reports free stays as it is now.
  ::fsync(descriptor);
  ::close(descriptor);
  return taken;
}

}  // namespace tessor::testing
