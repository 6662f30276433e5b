#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/FileDescriptor.h"

namespace tessor {

// Compares bytes handed in pieces with a file on disk, reading the file alongside, so neither
// side is ever held whole.
class FileComparer {
 public:
  // A file that cannot be opened (missing, not a regular file) shows as a difference.
  explicit FileComparer(const std::string& path);

  void Feed(const std::uint8_t* bytes, std::size_t count);
  // nullopt when the bytes fed equal the whole file; otherwise what differs, e.g. "differs
  // from PATH at byte 12", "longer than PATH (5 bytes)".
  std::optional<std::string> Finish();

 private:
  std::string m_path;
  FileDescriptor m_file;
  std::vector<char> m_buffer;
  std::uint64_t m_position = 0;
  std::optional<std::string> m_difference;
};

}  // namespace tessor
