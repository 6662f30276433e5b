#pragma once

#include <map>

#include "cli/FolderWatcher.h"
#include "core/base/FileDescriptor.h"

namespace tessor::cli {

// A FolderWatcher on Linux's inotify: one watch per folder on one descriptor.
class InotifyFolderWatcher final : public FolderWatcher {
 public:
  // Throws EOutOfResources when no inotify instance can be made.
  InotifyFolderWatcher();

  std::vector<FolderEvent> Watch(const std::set<std::string>& folders) override;
  std::vector<FolderEvent> Wait(std::chrono::milliseconds timeout) override;

 private:
  void ReadEvents(std::vector<FolderEvent>& events);

  FileDescriptor m_inotify;
  std::map<int, std::string> m_folders;  // by watch descriptor
};

}  // namespace tessor::cli
