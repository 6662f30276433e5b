#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace tessor::cli {

// The whole program minus the process: picks the command named by the first argument and runs
// it. args excludes the program name. Returns the exit status.
int RunTessorPak(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err, bool errIsTerminal);

}  // namespace tessor::cli
