#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace tessor::ui {

// One piece of a package view's work on a thread of its own, so the window never waits for the
// disk. Work posts what it finds back to the window itself; the job only runs it, can be asked
// to stop, and is joined before anything it uses goes away.
class BackgroundJob {
 public:
  using Work = std::function<void(const std::atomic<bool>& stop)>;

  BackgroundJob() = default;
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;
  // Asks the work to stop and waits for it.
  ~BackgroundJob();

  // Waits for earlier work first: the window starts a job only once the last one has said it
  // is done, so that wait is the last instant of a returning thread.
  void Start(Work work);
  // Asks the work to stop at its next look at the flag.
  void Stop() noexcept { m_stop.store(true); }

 private:
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
};

}  // namespace tessor::ui
