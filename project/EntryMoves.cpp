#include "project/EntryMoves.h"

#include <algorithm>
#include <cstddef>

namespace tessor {

std::int32_t PositionAfter(const EntryMove& move, std::int32_t position, std::int32_t count) {
  const auto moved = std::lower_bound(move.from.begin(), move.from.end(), position);
  if (moved != move.from.end() && *moved == position) {
    return move.to[static_cast<std::size_t>(moved - move.from.begin())];
  }
  // A staying entry keeps its rank among the staying ones: it takes the free position (one not
  // in to) of that rank. Free positions up to p number p + 1 - |to up to p|, which grows with p.
  const auto rank = static_cast<std::int32_t>(position - (moved - move.from.begin()));
  const auto freeUpTo = [&move](std::int32_t p) {
    return p + 1 -
           static_cast<std::int32_t>(std::upper_bound(move.to.begin(), move.to.end(), p) -
                                     move.to.begin());
  };
  std::int32_t low = 0;
  std::int32_t high = count - 1;
  while (low < high) {
    const std::int32_t middle = low + (high - low) / 2;
    if (freeUpTo(middle) >= rank + 1) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

std::vector<std::int32_t> EntriesToMove(const FileList& list, std::int32_t currentRow) {
  std::vector<std::int32_t> rows;
  const std::vector<bool> marks = list.Marks();
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i]) {
      rows.push_back(static_cast<std::int32_t>(i));
    }
  }
  if (rows.empty() && currentRow >= 0 && currentRow < list.Count()) {
    rows.push_back(currentRow);
  }
  return rows;
}

EntryMove MoveOnePlaceUp(const std::vector<std::int32_t>& rows) {
  EntryMove move{rows, rows};
  // A run stays only while it reaches the top: the first rows 0, 1, 2, ...
  std::size_t stuck = 0;
  while (stuck < rows.size() && rows[stuck] == static_cast<std::int32_t>(stuck)) {
    ++stuck;
  }
  for (std::size_t i = stuck; i < rows.size(); ++i) {
    --move.to[i];
  }
  return move;
}

EntryMove MoveOnePlaceDown(const std::vector<std::int32_t>& rows, std::int32_t count) {
  EntryMove move{rows, rows};
  std::size_t stuck = 0;
  while (stuck < rows.size() &&
         rows[rows.size() - 1 - stuck] == count - 1 - static_cast<std::int32_t>(stuck)) {
    ++stuck;
  }
  for (std::size_t i = 0; i + stuck < rows.size(); ++i) {
    ++move.to[i];
  }
  return move;
}

EntryMove GatherBefore(const std::vector<std::int32_t>& rows, std::int32_t destination) {
  const auto above = static_cast<std::int32_t>(
      std::lower_bound(rows.begin(), rows.end(), destination) - rows.begin());
  EntryMove move{rows, rows};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    move.to[i] = destination - above + static_cast<std::int32_t>(i);
  }
  return move;
}

}  // namespace tessor
