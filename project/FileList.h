#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/packaging/PathList.h"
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
  // Moves with every call that may add, remove or reorder paths; marks do not move it.
  std::optional<std::uint64_t> Revision() const override { return m_revision; }
  // Both throw EListError "List index out of bounds (<index>)".
  bool IsChecked(std::int32_t index) const;
  void SetChecked(std::int32_t index, bool checked);
  // Outside the list (including -1, no row selected) it does nothing.
  void ToggleChecked(std::int32_t index);

  // Appends each path unchecked, in order, told to the observer as one range. Past the limit
  // throws EOutOfResources "Unable to insert a line" after appending the paths that fit; out of
  // memory, it throws the same and appends nothing.
  void AddPaths(const std::vector<std::string>& paths);
  // Removes every checked entry in time linear in Count(); each run of neighbouring checked
  // entries is told as one range, the last run first, so the positions told are those the
  // entries held before the call.
  void DeleteChecked();
  void SetAllChecked(bool checked);
  void Clear();
  std::vector<std::string> Paths() const;
  // Clear, then AddPaths, told to the observer as one reset. On EOutOfResources the list holds
  // the paths added so far.
  void ReplacePaths(const std::vector<std::string>& paths);

  // Every entry's mark, in list order.
  std::vector<bool> Marks() const;
  // The whole list replaced by these entries and marks (a missing mark is unchecked), told to
  // the observer as one reset. Undo uses it to bring back an earlier list. Past the limit it
  // throws EOutOfResources after taking the entries that fit.
  void ReplaceEntries(const std::vector<std::string>& paths, const std::vector<bool>& marks);

  // The observer must outlive the list or be unset; nullptr unsets it. From its calls it may
  // read the list but not change it.
  void SetObserver(FileListObserver* observer) noexcept { m_observer = observer; }

 private:
  struct Entry {
    std::string path;
    bool checked = false;
  };

  // The entry at a position of the list as the observer has been told of it.
  Entry& At(std::int32_t index) noexcept { return m_entries[Slot(index)]; }
  const Entry& At(std::int32_t index) const noexcept { return m_entries[Slot(index)]; }
  std::size_t Slot(std::int32_t index) const noexcept {
    const auto position = static_cast<std::size_t>(index);
    return position < m_gapBegin ? position : position + (m_gapEnd - m_gapBegin);
  }
  // Moves the entries after the gap down over it and drops the tail, so slots and positions
  // agree again.
  void CloseGap() noexcept;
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
  // While DeleteChecked runs, the slots m_gapBegin .. m_gapEnd - 1 hold entries already removed
  // or already moved up; they are not part of the list. Outside it the gap is empty.
  std::size_t m_gapBegin = 0;
  std::size_t m_gapEnd = 0;
  std::int32_t m_maxEntries;
  std::uint64_t m_revision = 0;
  FileListObserver* m_observer = nullptr;
};

}  // namespace tessor
