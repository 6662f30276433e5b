#pragma once

#include <cstddef>
#include <functional>

namespace tessor::cli {

// Which of the standard streams are terminals, decided once by the program, so the commands
// (and tests running them in-process) never ask the system themselves.
struct Terminals {
  bool out = false;  // paths on standard output are shown escaped
  bool err = false;  // the progress bar is drawn
  bool in = false;   // --password-stdin prompts on standard error and reads with echo off
  // The width of the terminal on standard error now, asked before each redraw of the progress
  // bar; unset, 80 columns.
  std::function<std::size_t()> errColumns;
};

}  // namespace tessor::cli
