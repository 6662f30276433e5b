#pragma once

#include <signal.h>

#include <cstddef>

namespace tessor::cli {

// The width of the terminal on a descriptor, read with TIOCGWINSZ when made and again after
// each SIGWINCH (the user resized the window), so that a line drawn in place can be kept
// shorter than the terminal and never wraps. One at a time, in the program's main; the previous
// SIGWINCH disposition comes back on destruction.
class TerminalColumns {
 public:
  explicit TerminalColumns(int descriptor);
  TerminalColumns(const TerminalColumns&) = delete;
  TerminalColumns& operator=(const TerminalColumns&) = delete;
  ~TerminalColumns();

  // The width now; 80 when the descriptor is no terminal or the terminal does not say.
  std::size_t Columns();

 private:
  void Read();

  int m_descriptor;
  std::size_t m_columns = 80;
  struct sigaction m_previous {};
};

}  // namespace tessor::cli
