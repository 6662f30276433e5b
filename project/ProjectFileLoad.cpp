#include "project/ProjectFileLoad.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string_view>

#include "core/base/AbsolutePath.h"
#include "core/base/Errors.h"
#include "core/base/OutOfMemoryBoundary.h"
#include "core/io/ReadableFile.h"
#include "project/BuildProgressText.h"
#include "project/EntryPlaceText.h"
#include "project/ProjectText.h"

namespace tessor {
namespace {

// Large enough that a step costs little, small enough that a stop is honoured within a few
// milliseconds and the progress moves visibly.
constexpr std::size_t kStepBytes = 4 * 1024 * 1024;

EReadError TooLargeProject(const std::string& path, std::uint64_t size) {
  return EReadError("The project file \"" + LexicallyAbsolutePath(path) + "\" is " +
                    WithThousandsSeparators(static_cast<std::int64_t>(size)) +
                    " bytes long, more than a project file may hold (" +
                    WithThousandsSeparators(static_cast<std::int64_t>(kLargestProjectBytes)) +
                    " bytes, 2 GiB)");
}

// The whole file, step by step; nullopt once a stop is asked. A file that grows past the bound
// while it is read runs out of memory, as a file read in one go does.
std::optional<std::string> ReadBytes(int descriptor, const std::string& path,
                                     ProjectLoadProgress& progress, const ProjectLoadWatch& watch) {
  std::string bytes;
  // One spare byte, so the read that finds the end needs no second allocation.
  bytes.resize(static_cast<std::size_t>(progress.fileSize) + 1);
  std::size_t done = 0;
  for (;;) {
    if (watch.StopAsked()) {
      return std::nullopt;
    }
    const std::size_t wanted = std::min(kStepBytes, bytes.size() - done);
    const std::size_t got = ReadFully(descriptor, bytes.data() + done, wanted, path);
    done += got;
    progress.bytesRead = std::min<std::uint64_t>(done, progress.fileSize);
    if (watch.progress) {
      watch.progress(progress);
    }
    if (got < wanted) {
      break;
    }
    if (done == bytes.size()) {
      if (done > kLargestProjectBytes) {
        throw EOutOfMemory(kOutOfMemoryMessage);
      }
      // The file grew since it was measured, or claims no size (a /proc file).
      bytes.resize(static_cast<std::size_t>(
          std::min<std::uint64_t>(bytes.size() * 2, kLargestProjectBytes + 1)));
    }
  }
  bytes.resize(done);
  return bytes;
}

std::optional<std::vector<std::string>> DecodeInSteps(std::string_view bytes,
                                                      ProjectLoadProgress& progress,
                                                      const ProjectLoadWatch& watch) {
  const std::string_view text = ProjectTextBeforeZero(bytes);
  std::vector<std::string> paths;
  std::size_t cursor = 0;
  while (cursor < text.size()) {
    if (watch.StopAsked()) {
      return std::nullopt;
    }
    cursor = DecodeProjectLines(text, cursor, cursor + kStepBytes, paths);
    progress.bytesDecoded = std::min<std::uint64_t>(cursor, progress.fileSize);
    if (watch.progress) {
      watch.progress(progress);
    }
  }
  // What follows a zero byte is not decoded, but it is done with.
  if (progress.bytesDecoded < progress.fileSize) {
    progress.bytesDecoded = progress.fileSize;
    if (watch.progress) {
      watch.progress(progress);
    }
  }
  return paths;
}

}  // namespace

int ProjectLoadPermille(const ProjectLoadProgress& progress) {
  if (progress.fileSize == 0) {
    return progress.bytesDecoded > 0 || progress.bytesRead > 0 ? 1000 : 0;
  }
  const std::uint64_t done = std::min(progress.bytesRead, progress.fileSize) +
                             std::min(progress.bytesDecoded, progress.fileSize);
  return static_cast<int>(done * 500 / progress.fileSize);
}

std::string ProjectLoadProgressText(const ProjectLoadProgress& progress) {
  // The middle dot in UTF-8, as the build's line has it.
  constexpr const char* kSeparator = " \xC2\xB7 ";
  return std::string("loading the project") + kSeparator +
         ByteAmountOf(progress.bytesRead, progress.fileSize) + " read" + kSeparator +
         ByteAmountOf(progress.bytesDecoded, progress.fileSize) + " decoded";
}

std::optional<std::string> ReadProjectFileBytesWatched(const std::string& path,
                                                       const ProjectLoadWatch& watch,
                                                       ProjectLoadProgress& progress) {
  const FileDescriptor file = OpenRegularFileForReading(path);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    throw CannotOpenFile(path, errno);
  }
  progress = {};
  progress.fileSize = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
  if (progress.fileSize > kLargestProjectBytes) {
    throw TooLargeProject(path, progress.fileSize);
  }
  return WithOutOfMemoryAsFailure([&] { return ReadBytes(file.Get(), path, progress, watch); });
}

std::optional<std::vector<std::string>> ReadProjectFileWatched(const std::string& path,
                                                               const ProjectLoadWatch& watch) {
  ProjectLoadProgress progress;
  const std::optional<std::string> bytes = ReadProjectFileBytesWatched(path, watch, progress);
  if (!bytes) {
    return std::nullopt;
  }
  return WithOutOfMemoryAsFailure([&]() -> std::optional<std::vector<std::string>> {
    return DecodeInSteps(*bytes, progress, watch);
  });
}

}  // namespace tessor
