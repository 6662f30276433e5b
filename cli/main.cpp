#include <unistd.h>

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/Diagnostics.h"
#include "cli/TerminalColumns.h"
#include "cli/TessorPak.h"
#include "core/ahead/LargeBlocks.h"
#include "core/base/FailureDescription.h"
#include "core/format/CompressionMemory.h"
#include "core/io/StopSignalWatcher.h"
#include "core/packaging/BuildsAtExit.h"
#include "project/policy/ProgramPolicy.h"

namespace {

void SayUnforeseenFailure() {
  tessor::cli::SayOnError(std::cerr, ::isatty(2) == 1, "",
                          tessor::DescribeFailure(std::current_exception()).message);
}

}  // namespace

int main(int argc, char** argv) {
  // Process-wide: libdeflate's memory is counted and fails like every other buffer's.
  tessor::RouteCompressionMemory();
  // Records made ahead give their large blocks back to the system as soon as they are freed.
  tessor::GiveLargeBlocksBackWhenFreed();
  // An exit() that skips the builds' destructors still stops their threads and drops their files.
  tessor::AbandonBuildsAtExit();
  // For the whole run, the final flush included: Ctrl-C and the like only mark the command
  // stopped, so it can clean up and say so, and a reader that goes away makes writes fail.
  std::optional<tessor::StopSignalWatcher> stopSignals;
  try {
    stopSignals.emplace();
  } catch (...) {
    // A command that a signal would kill half-way is not started.
    SayUnforeseenFailure();
    return 2;
  }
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
                                       tessor::ResolveProgramPolicy());
  } catch (...) {
    // Commands report their own failures; this only keeps anything unforeseen (memory running
    // out while printing, say) from ending the program without a word.
    SayUnforeseenFailure();
  }
  std::cout.flush();
  return std::cout ? status : 2;
}
