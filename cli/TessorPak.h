#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Terminals.h"
#include "project/policy/ProgramPolicy.h"

namespace tessor::cli {

// The whole program minus the process: picks the command named by the first argument and runs
// it. args excludes the program name; build takes its data folder, workers, record cache folder
// and default password from policy. Returns the exit status.
int RunTessorPak(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err, const Terminals& terminals, const ProgramPolicy& policy);

}  // namespace tessor::cli
