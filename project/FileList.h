#pragma once

#include <atomic>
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
  struct Entry {
    std::string path;
    bool checked = false;
  };

 public:
  // Unchecked entries made from paths ahead of time, so that a list of millions can become the
  // list's entries in constant time (ReplacePaths below). Making them touches no list, so it may
  // run on any thread.
  class PreparedEntries {
   public:
    PreparedEntries() = default;
    std::size_t Size() const noexcept { return m_entries.size(); }

   private:
    friend class FileList;
    std::vector<Entry> m_entries;
  };

  // maxEntries bounds the list; counts are signed 32-bit, so that is the natural limit.
  explicit FileList(std::int32_t maxEntries = std::numeric_limits<std::int32_t>::max());

  std::int32_t Count() const override;
  // Throws EStringListError "List index out of bounds (<index>)".
  std::string PathAt(std::int32_t index) const override;
  // The same without a copy, for readers on the list's own thread (a view's rows, one of which
  // may be megabytes long); valid until the list next changes. Throws as PathAt.
  const std::string& PathRef(std::int32_t index) const;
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
  // As AddPaths, with the paths standing before the entry now at position (Count() appends).
  // A position outside 0 .. Count() throws EListError "List index out of bounds (<position>)".
  void InsertPaths(std::int32_t position, const std::vector<std::string>& paths);
  // Moves the entries at the positions from to the positions to, entry for entry; the entries
  // not named keep their order among themselves and fill the other positions. Both lists are
  // strictly increasing and equally long, so the moved entries keep their order too (the
  // inverse move swaps the two lists). Takes time linear in Count(); the observer is told one
  // move per run of entries that travel together, each to an earlier position, or, when either
  // list has more than kMostRunsToldOneByOne runs, the whole move as one reorder. Marks travel
  // with their entries. Throws EListError for lists that are not such positions, and
  // EOutOfResources when the room to move in cannot be had; both before changing anything.
  void MoveEntries(const std::vector<std::int32_t>& from, const std::vector<std::int32_t>& to);
  // A view pays about a microsecond per move it is told (Qt's rows moved); past this many runs
  // one reorder costs it less.
  static constexpr std::size_t kMostRunsToldOneByOne = 1000;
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
  // Copies of paths as unchecked entries; returns nullopt, keeping nothing, once stop (when
  // given) is set. Out of memory, throws EOutOfResources "Unable to insert a line".
  static std::optional<PreparedEntries> PrepareEntries(const std::vector<std::string>& paths,
                                                       const std::atomic<bool>* stop = nullptr);
  // The whole list replaced by entries without a copy of a path, told to the observer as one
  // reset. Returns the entries it held before, so the caller decides where their memory is given
  // back (a list of millions takes a while). Past the limit it takes the entries that fit, drops
  // the earlier ones and throws EOutOfResources.
  PreparedEntries ReplacePaths(PreparedEntries entries);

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
  // The entry at a position of the list as the observer has been told of it.
  Entry& At(std::int32_t index) noexcept {
    return const_cast<Entry&>(static_cast<const FileList*>(this)->At(index));
  }
  const Entry& At(std::int32_t index) const noexcept {
    const auto position = static_cast<std::size_t>(index);
    if (position < m_gapBegin) {
      return m_entries[position];
    }
    const std::size_t passed = PassedCount();
    if (position - m_gapBegin < passed) {
      return m_passed[m_passedHead + (position - m_gapBegin)];
    }
    return m_entries[position - passed + (m_gapEnd - m_gapBegin)];
  }
  std::size_t PassedCount() const noexcept { return m_passed.size() - m_passedHead; }
  // Moves the entries after the gap down over it and drops the tail, so slots and positions
  // agree again.
  void CloseGap() noexcept;
  // Puts the entries a move passed over back into the gap they left, so slots and positions
  // agree again.
  void ReturnPassed() noexcept;
  void CheckMovePositions(const std::vector<std::int32_t>& positions) const;
  // Copies of as many of paths as the limit admits, with room reserved for them in the list.
  std::vector<Entry> CopyFitting(const std::vector<std::string>& paths);
  void CheckListIndex(std::int32_t index) const;
  template <typename... Params, typename... Args>
  void Notify(void (FileListObserver::*call)(Params...), const Args&... args) {
    if (m_observer != nullptr) {
      (m_observer->*call)(args...);
    }
  }

  std::vector<Entry> m_entries;
  // While DeleteChecked runs, the slots m_gapBegin .. m_gapEnd - 1 hold entries already removed
  // or already moved up; they are not part of the list. Outside it the gap is empty.
  std::size_t m_gapBegin = 0;
  std::size_t m_gapEnd = 0;
  // While MoveEntries runs, the entries it passed over on the way to the next one to place, in
  // list order from m_passedHead; they stand at the positions from m_gapBegin on, and the gap
  // is exactly as wide as they are many. Outside it there are none.
  std::vector<Entry> m_passed;
  std::size_t m_passedHead = 0;
  std::int32_t m_maxEntries;
  std::uint64_t m_revision = 0;
  FileListObserver* m_observer = nullptr;
};

}  // namespace tessor
