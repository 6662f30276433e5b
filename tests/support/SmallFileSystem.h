#pragma once

#include <cstddef>
#include <string>

namespace tessor::testing {

enum class SmallFileSystemKind {
  kTmpfs,  // sets room aside on request (fallocate)
  kExt2,   // an image on a loop device; refuses to set room aside, as some file systems do
};

// A file system of a few MiB mounted on a fresh folder for the life of the object, so that a
// test can meet a really full disk. Mounting needs root (as CI runs), and ext2 a loop device
// and mkfs.ext2; where that is not there, Mounted() is false and Reason() says why, for the
// test to skip with.
class SmallFileSystem {
 public:
  SmallFileSystem(SmallFileSystemKind kind, std::size_t bytes);
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  ~SmallFileSystem();

  bool Mounted() const noexcept { return m_mounted; }
  const std::string& Reason() const noexcept { return m_reason; }
  const std::string& Path() const noexcept { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

  // Fills what room is left with one file named name, so the next byte that needs a new block
  // fails with ENOSPC. Returns how many bytes it took.
  std::size_t FillUp(const std::string& name) const;

 private:
  void MountTmpfs(std::size_t bytes);
  void MountExt2Image(std::size_t bytes);

  std::string m_path;
  std::string m_image;  // ext2 only
  std::string m_reason;
  bool m_mounted = false;
};

}  // namespace tessor::testing
