#include "core/source/SourceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>

#include "core/base/Errors.h"
#include "core/io/ReadableFile.h"

namespace tessor {
bool NamesSomethingButAFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void ReadSourceFile(const std::string& path, MemoryStream& stream) {
  const OpenedFile opened = OpenRegularFileWithInfo(path);
  const FileDescriptor& file = opened.file;
  const struct stat& info = opened.info;
  // The package stores sizes as signed 32-bit fields: a larger source cannot be held.
  constexpr std::size_t kLargestSource = std::numeric_limits<std::int32_t>::max();
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > kLargestSource) {
    throw EStreamError(kStreamGrowthMessage);
  }
  stream.Clear();
  if (info.st_size > 0) {
    const auto length = static_cast<std::size_t>(info.st_size);
    stream.SetSize(length);
    if (ReadFully(file.Get(), stream.Data(), length) < length) {
      throw EReadError(kStreamReadMessage);  // it shrank since it was measured
    }
  } else {
    // Files of the kernel (/proc, /sys) claim no size and still have contents.
    std::string bytes;
    try {
      bytes = ReadToEnd(file.Get(), 0, kLargestSource);
    } catch (const EOutOfMemory&) {
      throw EStreamError(kStreamGrowthMessage);
    }
    stream.Write(bytes.data(), bytes.size());
  }
  stream.SetPosition(0);
}

}  // namespace tessor
