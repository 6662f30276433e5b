/*
 * Hands one job at a time to a thread made on first use: Start stores it and sets m_busy under
 * m_mutex, Work takes it out and runs it unlocked, and Collect waits for m_busy to clear.
 */
#include "core/packaging/ItemThread.h"

#include <utility>

namespace tessor {

ItemThread::~ItemThread() {
  {
    const std::lock_guard lock(m_mutex);
    m_quitting = true;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) {
    m_thread.join();
  }
}

void ItemThread::Start(std::function<void()> job, std::function<void()> finished) {
  {
    const std::lock_guard lock(m_mutex);
    m_job = std::move(job);
    m_finished = std::move(finished);
    m_error = nullptr;
    m_busy = true;
  }
  if (!m_thread.joinable()) {
    m_thread = std::thread([this] { Work(); });
  }
  m_changed.notify_all();
}

bool ItemThread::Finished() const {
  const std::lock_guard lock(m_mutex);
  return !m_busy;
}

void ItemThread::Collect() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return !m_busy; });
  if (m_error) {
    // Cleared as it is thrown, so a second Collect does not throw it again.
    std::rethrow_exception(std::exchange(m_error, nullptr));
  }
}

void ItemThread::Work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_quitting || (m_busy && m_job); });
    // Tested before m_quitting, so a job stored just before destruction still runs.
    if (m_busy && m_job) {
      std::function<void()> job = std::exchange(m_job, nullptr);
      std::function<void()> finished = std::exchange(m_finished, nullptr);
      lock.unlock();
      std::exception_ptr error;
      try {
        job();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      m_error = error;
      m_busy = false;
      m_changed.notify_all();
      // Called unlocked, so it may call Finished. Start may already have stored the next job,
      // hence the local copy.
      if (finished) {
        lock.unlock();
        finished();
        lock.lock();
      }
      continue;
    }
    if (m_quitting) {
      return;
    }
  }
}

}  // namespace tessor
