#pragma once

#include <cstdint>
#include <vector>

#include "project/FileList.h"

namespace tessor {

// Which entries a move takes where, as FileList::MoveEntries takes it: the positions the moved
// entries hold before the move and those they hold after it, both increasing.
struct EntryMove {
  std::vector<std::int32_t> from;
  std::vector<std::int32_t> to;

  // False when every entry would stay where it is.
  bool MovesAnything() const { return from != to; }
  // The move that puts the entries back.
  EntryMove Inverse() const { return {to, from}; }
};

// Where the entry at position stands after move, in a list of count entries; in time
// logarithmic in the move's size, for a view that follows a few rows through a large move.
std::int32_t PositionAfter(const EntryMove& move, std::int32_t position, std::int32_t count);

// The entries a move key moves: the checked ones, or else the current row (-1 for none).
std::vector<std::int32_t> EntriesToMove(const FileList& list, std::int32_t currentRow);

// One place up: each run of neighbouring entries among rows moves past the entry just above
// it, which drops below the run; a run at the top stays. Scattered rows thus each move one
// place, and rows that come to touch move on together. rows are increasing positions.
EntryMove MoveOnePlaceUp(const std::vector<std::int32_t>& rows);
// The same downwards, in a list of count entries; a run at the bottom stays.
EntryMove MoveOnePlaceDown(const std::vector<std::int32_t>& rows, std::int32_t count);
// All of rows gathered, in their order, before the entry at destination (0 .. count, count
// for the end): the top is destination 0, the bottom destination count.
EntryMove GatherBefore(const std::vector<std::int32_t>& rows, std::int32_t destination);

}  // namespace tessor
