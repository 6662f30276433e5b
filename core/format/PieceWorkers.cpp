/*
 * Runs handed-in tasks first come, first served on a fixed set of threads, each lending its tasks
 * a workspace of its own. The mutex guards the queue and the stop flag, but is not held while a
 * task runs.
 */
#include "core/format/PieceWorkers.h"

#include <utility>

namespace tessor {

PieceWorkspace::PieceWorkspace() = default;

PieceWorkspace::~PieceWorkspace() = default;

PieceDeflater& PieceWorkspace::DeflaterFor(PieceDeflaterMaker make, int level) {
  for (Kept& kept : m_kept) {
    if (kept.make == make && kept.level == level) {
      return *kept.deflater;
    }
  }
  // Made before the list grows, so a maker that throws leaves no empty entry behind.
  std::unique_ptr<PieceDeflater> made = make(level);
  m_kept.push_back(Kept{make, level, std::move(made)});
  return *m_kept.back().deflater;
}

PieceWorkers::PieceWorkers(unsigned threads) {
  try {
    for (unsigned i = 0; i < threads; ++i) {
      m_threads.emplace_back([this] { Work(); });
    }
  } catch (...) {
    // Fewer threads: the pieces no thread takes are deflated by the threads that hand them in.
  }
}

PieceWorkers::~PieceWorkers() {
  {
    const std::lock_guard lock(m_mutex);
    // Set under the lock, so that a thread about to wait cannot miss the notification.
    m_stopping = true;
  }
  m_taskAvailable.notify_all();
  for (std::thread& thread : m_threads) {
    thread.join();
  }
}

void PieceWorkers::Hand(std::function<void(PieceWorkspace&)> task) {
  {
    const std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
  }
  m_taskAvailable.notify_one();
}

void PieceWorkers::Work() {
  PieceWorkspace workspace;
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_taskAvailable.wait(lock, [&] { return m_stopping || !m_tasks.empty(); });
    if (m_stopping) {
      return;
    }
    std::function<void(PieceWorkspace&)> task = std::move(m_tasks.front());
    m_tasks.pop_front();
    lock.unlock();
    // The task must not throw: nothing here catches it, and the program would end.
    task(workspace);
    task = nullptr;  // what it holds goes before the lock is taken again
    lock.lock();
  }
}

}  // namespace tessor
