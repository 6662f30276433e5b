#pragma once

#include <signal.h>

#include <array>

namespace tessor::cli {

// While alive, SIGINT, SIGTERM and SIGHUP (Ctrl-C, `timeout`, a closed terminal, a stopped
// container) only record which one arrived. Commands look at it between steps and stop cleanly:
// no temporary file left, the previous package or extracted file as it was, exit status 128 +
// the signal's number. SIGPIPE is ignored, so a reader of standard output that goes away makes
// a write fail instead of killing a build half-way. The previous dispositions come back on
// destruction. One at a time, in the program's main.
class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals();

  // The number of the first stop signal received, 0 while none.
  static int Received() noexcept;

 private:
  static constexpr std::array<int, 4> kHandled = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  std::array<struct sigaction, kHandled.size()> m_previous{};
};

}  // namespace tessor::cli
