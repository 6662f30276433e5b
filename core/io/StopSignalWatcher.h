#pragma once

#include <signal.h>

#include <array>

#include "core/base/FileDescriptor.h"

namespace tessor {

// While alive, SIGINT, SIGTERM and SIGHUP (Ctrl-C, `timeout`, a closed terminal, a desktop
// logging out) end nothing by themselves: the first one's number is recorded, and a descriptor
// becomes readable, so a front end can stop at its next step (the command line looks at Received
// between steps; the window watches the descriptor from its event loop) and no save is cut off.
// SIGPIPE is ignored, so a reader of standard output that goes away makes a write fail instead
// of killing a build half-way. The dispositions from before come back on destruction.
// One watcher at a time: the handler finds it through globals.
class StopSignalWatcher {
 public:
  // Installs the handlers and forgets any signal an earlier watcher recorded. Throws
  // EOutOfResources when another watcher is alive, or the pipe or a handler cannot be set up;
  // the handlers from before stay then.
  StopSignalWatcher();
  StopSignalWatcher(const StopSignalWatcher&) = delete;
  StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;
  ~StopSignalWatcher();

  // The number of the first stop signal received, 0 while none.
  static int Received() noexcept;

  // Readable once a stop signal has arrived, until DrainWakeUps; never blocks a reader.
  int WakeUpDescriptor() const noexcept { return m_wakeUpRead.Get(); }
  // Reads away what the signals so far wrote, so the descriptor is readable again only after
  // the next one.
  void DrainWakeUps() const noexcept;

 private:
  static constexpr std::array<int, 4> kHandled = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

  // A signal handler may do almost nothing safely; writing a byte into a pipe is one thing it
  // may, and the pipe is how the signal reaches an event loop.
  FileDescriptor m_wakeUpRead;
  FileDescriptor m_wakeUpWrite;
  // The dispositions there before, in the order of kHandled.
  std::array<struct sigaction, kHandled.size()> m_previous{};
};

}  // namespace tessor
