#pragma once

#include <cstddef>
#include <string>

namespace tessor::testing {

// A tmpfs of a few bytes' worth mounted on a fresh folder for the life of the object, so that a
// test can meet a really full file system. Mounting needs root (as CI runs); where it is not
// allowed, Mounted() is false and Reason() says why, for the test to skip with.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t bytes);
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
  std::string m_path;
  std::string m_reason;
  bool m_mounted = false;
};

}  // namespace tessor::testing
