#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tessor {

// One thread that runs a build's long items, one at a time, so the thread that steps the build
// (a window's event loop) stays free while a large file is read and deflated. The thread is
// made at the first job and kept for the rest, as a build may have thousands of long items.
class ItemThread {
 public:
  ItemThread() = default;
  ItemThread(const ItemThread&) = delete;
  ItemThread& operator=(const ItemThread&) = delete;
  // Waits for the job in progress; the job's owner asks it to stop first.
  ~ItemThread();

  // Runs job on the thread; finished is then called there once job has returned or thrown.
  // One job at a time: call again only after Collect.
  void Start(std::function<void()> job, std::function<void()> finished);
  bool Finished() const;
  // Waits for the job, then rethrows what it threw.
  void Collect();

 private:
  void Work();

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::function<void()> m_job;
  std::function<void()> m_finished;
  std::exception_ptr m_error;
  bool m_busy = false;
  bool m_quitting = false;
  std::thread m_thread;
};

}  // namespace tessor
