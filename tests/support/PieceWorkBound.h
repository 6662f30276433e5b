#pragma once

#include <chrono>
#include <cstddef>

namespace tessor::testing {

// How long a stop may take when it waits for at most a few pieces already in a worker's hands:
// a second, as the program promises, or, on a machine so busy that one piece's deflate at
// libdeflate's level 12 (the slowest a piece can be) takes longer than a third of that, three
// such pieces measured now. The stop's promise is about work, not the clock of a shared machine.
std::chrono::steady_clock::duration PieceWorkBound(std::size_t pieceBytes);

}  // namespace tessor::testing
