#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/format/PieceDeflater.h"

namespace tessor {

// One thread's deflaters for pieces, one a kind and level, each made when first needed and
// kept for the next piece.
class PieceWorkspace {
 public:
  PieceWorkspace();
  PieceWorkspace(const PieceWorkspace&) = delete;
  PieceWorkspace& operator=(const PieceWorkspace&) = delete;
  ~PieceWorkspace();

  PieceDeflater& DeflaterFor(PieceDeflaterMaker make, int level);

 private:
  struct Kept {
    PieceDeflaterMaker make;
    int level;
    std::unique_ptr<PieceDeflater> deflater;
  };
  std::vector<Kept> m_kept;
};

// Threads that deflate pieces of sources for whichever threads make records: a large source's
// pieces go to all of them. A task that no thread has reached yet may be done by the thread
// that handed it in (PieceRun), so a build works with any number of them, none included.
class PieceWorkers {
 public:
  // Fewer threads than asked when the system refuses one.
  explicit PieceWorkers(unsigned threads);
  PieceWorkers(const PieceWorkers&) = delete;
  PieceWorkers& operator=(const PieceWorkers&) = delete;
  // Lets each thread end the task in hand (one piece, well under a second) and drops the rest.
  ~PieceWorkers();

  unsigned Threads() const noexcept { return static_cast<unsigned>(m_threads.size()); }
  // Runs task on one of the threads, with that thread's workspace.
  void Hand(std::function<void(PieceWorkspace&)> task);

 private:
  void Work();

  std::mutex m_mutex;
  std::condition_variable m_taskAvailable;
  std::deque<std::function<void(PieceWorkspace&)>> m_tasks;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
};

}  // namespace tessor
