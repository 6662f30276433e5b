#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/packaging/BuildResources.h"

namespace tessor::ui::test {

// A clock for the builds' progress news that holds the item's thread at its first reading
// until the test opens it, so a test can act while one item is in progress. It moves 100 ms a
// reading, so every piece brings news.
class HeldClock {
 public:
  std::chrono::steady_clock::time_point Now() {
    std::unique_lock lock(m_mutex);
    m_time += std::chrono::milliseconds(100);
    if (std::this_thread::get_id() != m_testThread) {
      ++m_heldCalls;
      m_changed.notify_all();
      m_changed.wait(lock, [this] { return m_open; });
    }
    return m_time;
  }
  void WaitUntilHeld() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_heldCalls > 0; });
  }
  void Open() {
    const std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  int HeldCalls() {
    const std::lock_guard lock(m_mutex);
    return m_heldCalls;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::chrono::steady_clock::time_point m_time{};
  const std::thread::id m_testThread = std::this_thread::get_id();
  int m_heldCalls = 0;
  bool m_open = false;
};

// One worker, every present item on the item thread, paced by clock.
inline BuildResources ResourcesWith(HeldClock& clock) {
  BuildResources resources;
  resources.inlineItemBytes = 0;
  resources.clock = [&clock] { return clock.Now(); };
  return resources;
}

}  // namespace tessor::ui::test
