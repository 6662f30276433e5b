#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/PathList.h"
#include "project/FileListObserver.h"

namespace tessor {

// The ordered, checkable list of source paths a package is built from. Paths are kept exactly
// as given; duplicates and empty paths are allowed; new entries are unchecked. Marks only
// choose what DeleteChecked removes: a build packs every entry.
class FileList : public PathList {
 public:
  // maxEntries bounds the list; counts are signed 32-bit, so that is the natural limit.
  explicit FileList(std::int32_t maxEntries = std::numeric_limits<std::int32_t>::max());

  std::int32_t Count() const override;
  // Throws EStringListError "List index out of bounds (<index>)".
  std::string PathAt(std::int32_t index) const override;
  // Both throw EListError "List index out of bounds (<index>)".
  bool IsChecked(std::int32_t index) const;
  void SetChecked(std::int32_t index, bool checked);
  // Outside the list (including -1, no row selected) it does nothing.
  void ToggleChecked(std::int32_t index);

  // Appends each path unchecked, in order, told to the observer as one range. Past the limit
  // throws EOutOfResources "Unable to insert a line" after appending the paths that fit; out of
  // memory, it throws the same and appends nothing.
  void AddPaths(const std::vector<std::string>& paths);
  // Removes every checked entry; each run of neighbouring checked entries is one range.
  void DeleteChecked();
  void SetAllChecked(bool checked);
  void Clear();
  std::vector<std::string> Paths() const;
  // Clear, then AddPaths, told to the observer as one reset. On EOutOfResources the list holds
  // the paths added so far.
  void ReplacePaths(const std::vector<std::string>& paths);

  // The observer must outlive the list or be unset; nullptr unsets it.
  void SetObserver(FileListObserver* observer) noexcept { m_observer = observer; }

 private:
  struct Entry {
    std::string path;
    bool checked = false;
  };

  // Copies of as many of paths as the limit admits, with room reserved for them in the list.
  std::vector<Entry> CopyFitting(const std::vector<std::string>& paths);
  void CheckListIndex(std::int32_t index) const;
  template <typename... Params, typename... Args>
  void Notify(void (FileListObserver::*call)(Params...), Args... args) {
    if (m_observer != nullptr) {
      (m_observer->*call)(args...);
    }
  }

  std::vector<Entry> m_entries;
  std::int32_t m_maxEntries;
  FileListObserver* m_observer = nullptr;
};

}  // namespace tessor
