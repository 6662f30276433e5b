#include <unistd.h>

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/StopSignals.h"
#include "cli/TerminalColumns.h"
#include "cli/TessorPak.h"
#include "core/FailureDescription.h"
#include "project/DataFolder.h"

int main(int argc, char** argv) {
  const tessor::cli::StopSignals stopSignals;
  const std::vector<std::string> args(argv + 1, argv + argc);
  tessor::cli::Terminals terminals{::isatty(1) == 1, ::isatty(2) == 1, ::isatty(0) == 1, {}};
  // Only a terminal that shows the progress line needs its width followed.
  std::optional<tessor::cli::TerminalColumns> errColumns;
  if (terminals.err) {
    errColumns.emplace(2);
    terminals.errColumns = [&errColumns] { return errColumns->Columns(); };
  }
  int status = 2;
  try {
    status = tessor::cli::RunTessorPak(args, std::cin, std::cout, std::cerr, terminals,
                                       tessor::ResolveDataFolder());
  } catch (...) {
    // Commands report their own failures; this only keeps anything unforeseen (memory running
    // out while printing, say) from ending the program without a word.
    std::cerr << "tessor-pak: " << tessor::DescribeFailure(std::current_exception()).message
              << "\n";
  }
  std::cout.flush();
  return std::cout ? status : 2;
}
