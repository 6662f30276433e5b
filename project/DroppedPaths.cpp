#include "project/DroppedPaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/base/Errors.h"
#include "project/VisiblePath.h"

namespace tessor {
namespace {

namespace fs = std::filesystem;

// What one dropped folder holds, gathered before it is put in order.
struct FolderContents {
  std::vector<std::string> files;
  std::vector<SkippedDrop> skipped;
};

std::string SystemText(const std::error_code& error) {
  return TrimSystemErrorText(error.message());
}

std::string LinkFailure(const std::error_code& error) {
  if (error == std::errc::too_many_symbolic_link_levels) {
    return "the link leads round in a loop";
  }
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
    return "the link points to nothing that exists";
  }
  return "the link's target cannot be reached (" + SystemText(error) + ")";
}

void AddLinkTarget(const fs::path& link, FolderContents& contents) {
  std::error_code error;
  const fs::file_status target = fs::status(link, error);
  if (error) {
    contents.skipped.push_back({link.string(), LinkFailure(error)});
  } else if (fs::is_regular_file(target)) {
    contents.files.push_back(link.string());
  }
  // A link to a folder is not followed: that is what keeps a loop of folder links finite.
}

// Recursion depth is bounded by the length of a path the system will open, as every folder is
// opened by its full path.
void GatherFolder(const fs::path& folder, FolderContents& contents) {
  std::error_code error;
  fs::directory_iterator entry(folder, error);
  if (error) {
    contents.skipped.push_back(
        {folder.string(), "the folder cannot be read (" + SystemText(error) + ")"});
    return;
  }
  for (; entry != fs::directory_iterator(); entry.increment(error)) {
    std::error_code statusError;
    const fs::file_status status = entry->symlink_status(statusError);
    if (statusError) {
      // A name removed since the folder was listed is simply no longer part of it.
      if (statusError != std::errc::no_such_file_or_directory) {
        contents.skipped.push_back(
            {entry->path().string(), "it cannot be examined (" + SystemText(statusError) + ")"});
      }
    } else if (fs::is_directory(status)) {
      GatherFolder(entry->path(), contents);
    } else if (fs::is_regular_file(status)) {
      contents.files.push_back(entry->path().string());
    } else if (fs::is_symlink(status)) {
      AddLinkTarget(entry->path(), contents);
    }
  }
  if (error) {
    // What was listed before the failure is kept.
    contents.skipped.push_back(
        {folder.string(), "the folder could not be read to its end (" + SystemText(error) + ")"});
  }
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error));
}

}  // namespace

DroppedPaths ExpandDroppedPaths(const std::vector<std::string>& dropped) {
  DroppedPaths result;
  for (const std::string& path : dropped) {
    if (!IsFolder(path)) {
      result.paths.push_back(path);
      continue;
    }
    FolderContents contents;
    GatherFolder(path, contents);
    // std::string compares as unsigned bytes, which is the order promised.
    std::sort(contents.files.begin(), contents.files.end());
    std::sort(contents.skipped.begin(), contents.skipped.end(),
              [](const SkippedDrop& a, const SkippedDrop& b) { return a.path < b.path; });
    result.paths.insert(result.paths.end(), contents.files.begin(), contents.files.end());
    result.skipped.insert(result.skipped.end(), contents.skipped.begin(), contents.skipped.end());
  }
  return result;
}

std::string SkippedDropsMessage(const std::vector<SkippedDrop>& skipped) {
  if (skipped.empty()) {
    return {};
  }
  std::string message = "These dropped items were not added:";
  for (const SkippedDrop& item : skipped) {
    message += '\n';
    message += VisiblePath(item.path);
    message += ": ";
    message += item.reason;
  }
  return message;
}

}  // namespace tessor
