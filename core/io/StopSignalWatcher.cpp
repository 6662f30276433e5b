#include "core/io/StopSignalWatcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <string>

#include "core/base/Errors.h"

namespace tessor {
namespace {

// Read and written from the handler: only lock-free atomics are safe there.
std::atomic<int> g_received{0};
// The pipe's write end for the handler; -1 while no watcher is alive.
std::atomic<int> g_wakeUpWrite{-1};
// Taken by the one watcher alive.
std::atomic<bool> g_watching{false};
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

extern "C" void OnStopSignal(int number) {
  const int savedErrno = errno;
  int none = 0;
  g_received.compare_exchange_strong(none, number);
  const int wakeUp = g_wakeUpWrite.load();
  if (wakeUp >= 0) {
    // Non-blocking: with bytes already waiting, one more changes nothing and may be dropped.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp, &byte, 1);
  }
  errno = savedErrno;
}

[[noreturn]] void FailSettingUp(const char* what, int error) {
  throw EOutOfResources(std::string("Cannot watch for stop signals: ") + what + ": " +
                        SystemErrorText(error));
}

// Gives the one-watcher slot back unless the constructor got to its end.
class WatchingClaim {
 public:
  WatchingClaim() {
    bool free = false;
    if (!g_watching.compare_exchange_strong(free, true)) {
      FailSettingUp("another watcher is installed", EBUSY);
    }
  }
  WatchingClaim(const WatchingClaim&) = delete;
  WatchingClaim& operator=(const WatchingClaim&) = delete;
  ~WatchingClaim() {
    if (!m_kept) {
      g_wakeUpWrite.store(-1);
      g_watching.store(false);
    }
  }
  void Keep() noexcept { m_kept = true; }

 private:
  bool m_kept = false;
};

}  // namespace

StopSignalWatcher::StopSignalWatcher() {
  WatchingClaim claim;
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    FailSettingUp("pipe", errno);
  }
  m_wakeUpRead = FileDescriptor(ends[0]);
  m_wakeUpWrite = FileDescriptor(ends[1]);
  g_received.store(0);
  g_wakeUpWrite.store(m_wakeUpWrite.Get());

  for (std::size_t i = 0; i < kHandled.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = kHandled[i] == SIGPIPE ? SIG_IGN : OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes resume; the front ends look at the signal between steps.
    action.sa_flags = SA_RESTART;
    if (::sigaction(kHandled[i], &action, &m_previous[i]) != 0) {
      const int error = errno;
      while (i-- > 0) {
        ::sigaction(kHandled[i], &m_previous[i], nullptr);
      }
      FailSettingUp("sigaction", error);
    }
  }
  claim.Keep();
}

StopSignalWatcher::~StopSignalWatcher() {
  for (std::size_t i = kHandled.size(); i-- > 0;) {
    ::sigaction(kHandled[i], &m_previous[i], nullptr);
  }
  // Only now no handler of ours can run, so the pipe may go once the members are destroyed.
  g_wakeUpWrite.store(-1);
  g_watching.store(false);
}

int StopSignalWatcher::Received() noexcept {
  return g_received.load();
}

void StopSignalWatcher::DrainWakeUps() const noexcept {
  char bytes[64];
  while (::read(m_wakeUpRead.Get(), bytes, sizeof bytes) > 0) {
  }
}

}  // namespace tessor
