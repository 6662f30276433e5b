/*
 * Puts an inotify watch on a folder and checks the caller's condition again after each batch of
 * events.
 */
#include "tests/support/FolderWatch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tessor::testing {

namespace {

struct Watch {
  // Without IN_NONBLOCK the loop that empties the queue would hang on its last read.
  int descriptor = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  Watch() = default;
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch() {
    if (descriptor >= 0) {
      ::close(descriptor);
    }
  }
  int Get() const { return descriptor; }
};

}  // namespace

bool WaitInFolderUntil(const std::string& folder, const std::function<bool()>& condition) {
  const Watch watch;
  if (watch.Get() < 0 ||
      ::inotify_add_watch(watch.Get(), folder.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO) < 0) {
    return false;
  }
  // Looked at once the watch stands, so nothing that happened before is missed.
  while (!condition()) {
    pollfd events{watch.Get(), POLLIN, 0};
    if (::poll(&events, 1, 60'000) <= 0) {
      // A timeout or a failed poll gets one last look at the condition.
      return condition();
    }
    char buffer[4096];
    // The events' content does not matter. They are emptied before the next look, so a later
    // change wakes poll again.
    while (::read(watch.Get(), buffer, sizeof buffer) > 0) {
    }
  }
  return true;
}

}  // namespace tessor::testing
