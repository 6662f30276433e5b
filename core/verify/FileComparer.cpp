/*
 * Checks streamed bytes against a file by reading the same amount from the file for each piece
 * fed. The first difference or read failure is kept as text; from then on Feed does nothing and
 * Finish returns that text. Pieces must be fed in order and Finish called last, since it tries to
 * read one byte further to see whether the file goes on.
 */
#include "core/verify/FileComparer.h"

#include "core/base/Errors.h"
#include "core/base/Exception.h"
#include "core/base/FailureDescription.h"
#include "core/io/ReadableFile.h"

namespace tessor {
namespace {

// "Stream read error: Input/output error": the fixed message says nothing of why.
std::string WhyNotRead(const Exception& failure) {
  return MessageWithSystemText(failure.Message(), SystemErrorText(failure.ErrorNumber()));
}

}  // namespace

FileComparer::FileComparer(const std::string& path) : m_path(path) {
  try {
    m_file = OpenRegularFileForReading(path, ReadLock::kNone);
  } catch (const Exception& failure) {
    m_difference = "cannot read " + path + ": " + failure.Message();
  }
}

void FileComparer::Feed(const std::uint8_t* bytes, std::size_t count) {
  if (m_difference) {
    return;
  }
  m_buffer.resize(count);
  std::size_t got = 0;
  try {
    got = ReadFully(m_file.Get(), m_buffer.data(), count, m_path);
  } catch (const Exception& failure) {
    m_difference = "cannot read " + m_path + ": " + WhyNotRead(failure);
    return;
  }
  for (std::size_t i = 0; i < got; ++i) {
    // The cast keeps bytes of 0x80 and above comparable where char is signed.
    if (m_buffer[i] != static_cast<char>(bytes[i])) {
      m_difference = "differs from " + m_path + " at byte " + std::to_string(m_position + i);
      return;
    }
  }
  // Reached only when all bytes read matched: 8 bytes fed against a 5-byte file that starts the
  // same give "longer than" with 5 bytes.
  if (got < count) {
    m_difference = "longer than " + m_path + " (" + std::to_string(m_position + got) + " bytes)";
    return;
  }
  m_position += count;
}

std::optional<std::string> FileComparer::Finish() {
  if (m_difference) {
    return m_difference;
  }
  char probe = 0;
  try {
    if (ReadFully(m_file.Get(), &probe, 1, m_path) != 0) {
      m_difference = "shorter than " + m_path + " (" + std::to_string(m_position) +
                     " bytes, the file has more)";
    }
  } catch (const Exception& failure) {
    m_difference = "cannot read " + m_path + ": " + WhyNotRead(failure);
  }
  return m_difference;
}

}  // namespace tessor
