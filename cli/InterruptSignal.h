#pragma once

#include <signal.h>

namespace tessor::cli {

// While alive, SIGINT only raises a flag that the build checks between items; the previous
// disposition comes back on destruction. One at a time.
class InterruptSignal {
 public:
  InterruptSignal();
  InterruptSignal(const InterruptSignal&) = delete;
  InterruptSignal& operator=(const InterruptSignal&) = delete;
  ~InterruptSignal();

  static bool Raised() noexcept;

 private:
  struct sigaction m_previous {};
};

}  // namespace tessor::cli
