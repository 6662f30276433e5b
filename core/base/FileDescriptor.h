/*
 * Ties a descriptor's lifetime to one object: moving passes it on, copying is ruled out, and -1
 * marks an object that owns nothing.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace tessor {

// Owns an open file descriptor and closes it exactly once, on every way out.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) noexcept : m_descriptor(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept
      : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    // Without this check, moving an object onto itself would close its descriptor and leave it
    // empty.
    if (this != &other) {
      Reset();
      m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Reset(); }

  int Get() const noexcept { return m_descriptor; }
  bool IsOpen() const noexcept { return m_descriptor >= 0; }

 private:
  void Reset() noexcept {
    // 0 is a valid descriptor, so only negative values are skipped.
    if (m_descriptor >= 0) {
      ::close(m_descriptor);
      m_descriptor = -1;
    }
  }

  int m_descriptor = -1;
};

}  // namespace tessor
