/*
 * Tests three of a file's first 19 bytes; a shorter file gives false.
 */
#include "ui/app/PackageMagic.h"

#include <array>
#include <cstdint>

#include "core/base/Exception.h"
#include "core/io/ReadableFile.h"

namespace tessor::ui {

bool StartsLikePackage(const std::string& path) {
  std::array<std::uint8_t, 19> start{};
  try {
    const FileDescriptor file = OpenRegularFileForReading(path, ReadLock::kNone);
    if (ReadFully(file.Get(), start.data(), start.size(), path) != start.size()) {
      return false;
    }
  } catch (const Exception&) {
    return false;
  }
  // 0xE0 masks the top three bits, so 31 (0x1F) passes and 32 (0x20) does not.
  return start[0] == 0x50 && (start[1] & 0xE0) == 0 && (start[18] & 0xE0) == 0;
}

}  // namespace tessor::ui
