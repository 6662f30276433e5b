#pragma once

#include <cstdint>
#include <vector>

namespace tessor {

// Told before and after every change of a FileList, so a view can follow it without polling:
// each "about to" call is followed by its "done" call with the same arguments, and between the
// two the list already holds the change. Rows are given as inclusive ranges first .. last.
class FileListObserver {
 public:
  virtual ~FileListObserver() = default;

  virtual void OnEntriesAboutToBeInserted(std::int32_t first, std::int32_t last) = 0;
  virtual void OnEntriesInserted(std::int32_t first, std::int32_t last) = 0;
  // The entries standing at first .. last are about to go / are gone.
  virtual void OnEntriesAboutToBeRemoved(std::int32_t first, std::int32_t last) = 0;
  virtual void OnEntriesRemoved(std::int32_t first, std::int32_t last) = 0;
  // The entries standing at first .. last are about to stand / now stand just before the entry
  // that stood at destination before the move (destination is never inside first .. last + 1;
  // it is Count() for the end), as a Qt model moves rows. The count does not change.
  virtual void OnEntriesAboutToBeMoved(std::int32_t first, std::int32_t last,
                                       std::int32_t destination) = 0;
  virtual void OnEntriesMoved(std::int32_t first, std::int32_t last, std::int32_t destination) = 0;
  // A move of so many runs that telling each would cost a view more than the move itself: the
  // entries at the positions from are about to go / have gone to the positions to, the others
  // keeping their order (FileList::MoveEntries; PositionAfter in EntryMoves.h maps a position).
  // The count does not change.
  virtual void OnEntriesAboutToBeReordered() = 0;
  virtual void OnEntriesReordered(const std::vector<std::int32_t>& from,
                                  const std::vector<std::int32_t>& to) = 0;
  // Everything may change: a view forgets what it knew and repaints once.
  virtual void OnListAboutToBeReset() = 0;
  virtual void OnListReset() = 0;

  virtual void OnMarkChanged(std::int32_t index) = 0;
};

}  // namespace tessor
