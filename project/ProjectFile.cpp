#include "project/ProjectFile.h"

#include <cerrno>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

#include "core/base/Errors.h"
#include "core/base/OutOfMemoryBoundary.h"
#include "core/io/SafeFileWriter.h"
#include "project/ProjectFileLoad.h"
#include "project/ProjectText.h"
#include "project/VisiblePath.h"

namespace tessor {
namespace {

// Refused before the target is touched: such a list would save without error and load back as
// different, more entries, which is worse than no save at all.
void RefuseUnstorablePaths(const std::string& target, const std::vector<std::string>& paths) {
  const std::optional<std::size_t> unstorable = FirstUnstorablePath(paths);
  if (!unstorable) {
    return;
  }
  throw CannotCreateFile(target, "Entry " + std::to_string(*unstorable + 1) +
                                     " has a line break in its path, which a project file "
                                     "cannot hold: \"" +
                                     VisiblePath(paths[*unstorable]) + "\"");
}

}  // namespace

void WriteProjectFile(const std::string& path, const std::vector<std::string>& paths) {
  RefuseUnstorablePaths(path, paths);
  SafeFileWriter file(path);
  const std::string text = WithOutOfMemoryAsFailure([&] { return EncodeProjectText(paths); });
  file.Write(text.data(), text.size());
  file.Commit();
}

std::string ReadProjectFileText(const std::string& path) {
  ProjectLoadProgress progress;
  // Unwatched, nothing can stop it, so there are always bytes.
  return *ReadProjectFileBytesWatched(path, {}, progress);
}

std::vector<std::string> ReadProjectFile(const std::string& path) {
  // Unwatched, nothing can stop it, so there is always a list.
  return *ReadProjectFileWatched(path, {});
}

std::string ReadProjectStreamText(std::istream& in) {
  return WithOutOfMemoryAsFailure([&] {
    std::string bytes;
    char piece[64 * 1024];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
      if (bytes.size() + static_cast<std::size_t>(in.gcount()) > kLargestProjectBytes) {
        throw EReadError("The project on standard input is longer than 2 GiB");
      }
      bytes.append(piece, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
      throw EReadError(kStreamReadMessage);
    }
    return bytes;
  });
}

std::vector<std::string> ReadProjectStream(std::istream& in) {
  const std::string bytes = ReadProjectStreamText(in);
  return WithOutOfMemoryAsFailure([&] { return DecodeProjectText(bytes); });
}

}  // namespace tessor
