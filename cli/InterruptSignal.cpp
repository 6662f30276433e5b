#include "cli/InterruptSignal.h"

#include <csignal>

namespace tessor::cli {
namespace {

volatile std::sig_atomic_t g_raised = 0;

extern "C" void OnInterrupt(int) {
  g_raised = 1;
}

}  // namespace

InterruptSignal::InterruptSignal() {
  g_raised = 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Reads and writes go on after the signal; the flag is looked at between items.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, &m_previous);
}

InterruptSignal::~InterruptSignal() {
  ::sigaction(SIGINT, &m_previous, nullptr);
}

bool InterruptSignal::Raised() noexcept {
  return g_raised != 0;
}

}  // namespace tessor::cli
