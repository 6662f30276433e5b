#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/format/PieceDeflater.h"

namespace tessor {

class PieceWorkers;
class PieceWorkspace;

// The pieces of one source on their way through the deflaters, handed to the workers as they
// come and given back in their order: the zlib stream they join into is the same whoever
// deflated each piece. At most a few pieces a thread are in flight, so the memory a source takes
// does not grow with its size. While its oldest piece is not done, the thread that handed the
// pieces in deflates the next one that no worker took up.
class PieceRun {
 public:
  // A piece's deflate data, with the Adler-32 and size of its source bytes; handed back in
  // order.
  using Deliver = std::function<void(const std::vector<std::uint8_t>& deflated, std::uint32_t adler,
                                     std::size_t size)>;

  // workers: nullptr, every piece is deflated here. own: this thread's workspace.
  PieceRun(PieceWorkers* workers, PieceWorkspace& own, PieceDeflaterMaker make, int level);
  PieceRun(const PieceRun&) = delete;
  PieceRun& operator=(const PieceRun&) = delete;
  ~PieceRun();

  // Hands piece in. Its input (and dictionary) stay where they are until the piece is handed
  // back or the run abandoned; owned, when given, holds them and goes with the piece. Waits for
  // the oldest piece, and hands it back, while too many are in flight. Throws what deflating a
  // piece handed back throws.
  void Add(const SourcePiece& piece, std::shared_ptr<const std::vector<std::uint8_t>> owned,
           const Deliver& deliver);
  // Hands back every piece, in order; betweenPieces (empty: nothing) is called before each wait
  // and may throw to stop.
  void Drain(const Deliver& deliver, const std::function<void()>& betweenPieces);
  // Drops every piece in flight: those no thread started are never deflated, those in hand are
  // waited for (one piece each). Afterwards the run takes new pieces.
  void Abandon() noexcept;

 private:
  struct Job;
  struct Signal;

  void HandBackOldest(const Deliver& deliver);
  void HandBackFinished(const Deliver& deliver);
  void RunHere(Job& job) noexcept;

  PieceWorkers* const m_workers;
  PieceWorkspace& m_own;
  const PieceDeflaterMaker m_make;
  const int m_level;
  const std::size_t m_inFlightLimit;
  std::shared_ptr<Signal> m_signal;
  std::deque<std::shared_ptr<Job>> m_inFlight;
};

// How many pieces one source may have in flight with that many workers; never more than
// kMostPiecesInFlight.
std::size_t PiecesInFlight(unsigned workers) noexcept;
inline constexpr std::size_t kMostPiecesInFlight = 16;

}  // namespace tessor
