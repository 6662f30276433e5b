#include "cli/StopSignals.h"

#include <csignal>

namespace tessor::cli {
namespace {

volatile std::sig_atomic_t g_received = 0;

extern "C" void OnStopSignal(int number) {
  if (g_received == 0) {
    g_received = number;
  }
}

}  // namespace

StopSignals::StopSignals() {
  g_received = 0;
  for (std::size_t i = 0; i < kHandled.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = kHandled[i] == SIGPIPE ? SIG_IGN : OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes go on after the signal; the flag is looked at between steps.
    action.sa_flags = SA_RESTART;
    ::sigaction(kHandled[i], &action, &m_previous[i]);
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kHandled.size(); ++i) {
    ::sigaction(kHandled[i], &m_previous[i], nullptr);
  }
}

int StopSignals::Received() noexcept {
  return g_received;
}

}  // namespace tessor::cli
