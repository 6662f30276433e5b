/*
 * Compares bytes that arrive in blocks with a file on disk and keeps the first difference found.
 * Feed must get the blocks in order; Finish, called after the last, also checks that the file ends
 * there.
 */
#include "cli/FileComparer.h"

#include <cstring>

namespace tessor::cli {

FileComparer::FileComparer(const std::string& path) : m_path(path), m_file(path, std::ios::binary) {
  if (!m_file) {
    m_difference = "cannot read " + path;
  }
}

void FileComparer::Feed(const std::uint8_t* bytes, std::size_t count) {
  if (m_difference) {
    return;
  }
  m_buffer.resize(count);
  m_file.read(m_buffer.data(), static_cast<std::streamsize>(count));
  const auto got = static_cast<std::size_t>(m_file.gcount());
  for (std::size_t i = 0; i < got; ++i) {
    if (m_buffer[i] != static_cast<char>(bytes[i])) {
      // m_position counts the bytes of earlier blocks, so i = 10 in a block that starts at 4096 is
      // reported as byte 4106.
      m_difference = "differs from " + m_path + " at byte " + std::to_string(m_position + i);
      return;
    }
  }
  if (got < count) {
    m_difference = "longer than " + m_path + " (" + std::to_string(m_position + got) + " bytes)";
    return;
  }
  m_position += count;
}

std::optional<std::string> FileComparer::Finish() {
  if (!m_difference && m_file.peek() != std::ifstream::traits_type::eof()) {
    m_difference =
        "shorter than " + m_path + " (" + std::to_string(m_position) + " bytes, the file has more)";
  }
  return m_difference;
}

}  // namespace tessor::cli
