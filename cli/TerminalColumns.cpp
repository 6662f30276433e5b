#include "cli/TerminalColumns.h"

#include <sys/ioctl.h>

#include <csignal>

namespace tessor::cli {
namespace {

constexpr std::size_t kDefaultColumns = 80;

volatile std::sig_atomic_t g_resized = 0;

extern "C" void OnWindowChange(int) {
  g_resized = 1;
}

}  // namespace

TerminalColumns::TerminalColumns(int descriptor) : m_descriptor(descriptor) {
  struct sigaction action {};
  action.sa_handler = OnWindowChange;
  sigemptyset(&action.sa_mask);
  // A resize must not break off a read or a write: the width is only looked at between draws.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, &m_previous);
  Read();
}

TerminalColumns::~TerminalColumns() {
  ::sigaction(SIGWINCH, &m_previous, nullptr);
}

void TerminalColumns::Read() {
  g_resized = 0;
  struct winsize size {};
  m_columns = ::ioctl(m_descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0
                  ? static_cast<std::size_t>(size.ws_col)
                  : kDefaultColumns;
}

std::size_t TerminalColumns::Columns() {
  if (g_resized != 0) {
    Read();
  }
  return m_columns;
}

}  // namespace tessor::cli
