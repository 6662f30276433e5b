#include "project/ProjectFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <limits>

#include "core/Errors.h"
#include "core/OutOfMemoryBoundary.h"
#include "core/ReadableFile.h"
#include "core/SafeFileWriter.h"
#include "project/ProjectText.h"

namespace tessor {

void WriteProjectFile(const std::string& path, const std::vector<std::string>& paths) {
  SafeFileWriter file(path);
  const std::string text = WithOutOfMemoryAsFailure([&] { return EncodeProjectText(paths); });
  file.Write(text.data(), text.size());
  file.Commit();
}

std::vector<std::string> ReadProjectFile(const std::string& path) {
  const FileDescriptor file = OpenRegularFileForReading(path);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    throw CannotOpenFile(path, errno);
  }
  const auto claimedSize = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
  const std::string bytes =
      ReadToEnd(file.Get(), claimedSize, std::numeric_limits<std::int32_t>::max());
  return WithOutOfMemoryAsFailure([&] { return DecodeProjectText(bytes); });
}

}  // namespace tessor
