#pragma once

#include <cstdint>

namespace tessor {

// Told of every change of a FileList, so a view can follow it without polling.
class FileListObserver {
 public:
  virtual ~FileListObserver() = default;
  // Entries first .. first + count - 1 are new.
  virtual void OnEntriesInserted(std::int32_t first, std::int32_t count) = 0;
  // The entries that stood at first .. first + count - 1 are gone.
  virtual void OnEntriesRemoved(std::int32_t first, std::int32_t count) = 0;
  virtual void OnMarkChanged(std::int32_t index) = 0;
  // Everything may have changed: repaint once.
  virtual void OnListReset() = 0;
};

}  // namespace tessor
