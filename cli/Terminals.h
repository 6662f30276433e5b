#pragma once

namespace tessor::cli {

// Which of the standard streams are terminals, decided once by the program, so the commands
// (and tests running them in-process) never ask the system themselves.
struct Terminals {
  bool out = false;  // paths on standard output are shown escaped
  bool err = false;  // the progress bar is drawn
};

}  // namespace tessor::cli
