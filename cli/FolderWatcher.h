#pragma once

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessor::cli {

// Something happened in a watched folder: to its entry name, or to the folder itself when name
// is empty (removed, moved, or its watch lost). Also a folder that cannot be watched, with the
// reason as name.
struct FolderEvent {
  std::string folder;  // as given to Watch
  std::string name;
};

// Tells of changes in a set of folders: files made, written, removed, renamed, their metadata
// changed. Behind this interface so the watch stays portable; MakeFolderWatcher gives the
// system's.
class FolderWatcher {
 public:
  virtual ~FolderWatcher() = default;
  // From now on watches exactly folders. Returns those that cannot be watched, each with what
  // the system said (the watches of the user are used up, no right to read it); a folder gone
  // meanwhile is left out without a word.
  virtual std::vector<FolderEvent> Watch(const std::set<std::string>& folders) = 0;
  // Waits up to timeout for events and returns those that came; empty when none did.
  virtual std::vector<FolderEvent> Wait(std::chrono::milliseconds timeout) = 0;
};

// inotify on Linux. Throws EOutOfResources when the system gives no watcher.
std::unique_ptr<FolderWatcher> MakeFolderWatcher();

}  // namespace tessor::cli
