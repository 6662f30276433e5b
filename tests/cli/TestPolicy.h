#pragma once

#include <string>

#include "project/policy/ProgramPolicy.h"

namespace tessor::testing {

// The folder of this test process that every build it runs, in-process or through the binary
// (as XDG_CACHE_HOME), keeps its record caches in, never the user's own. Removed at exit.
const std::string& TestCacheHome();

// What a command run in-process is given in place of the program's own policy: autosave into
// dataFolder, record caches below TestCacheHome, no default password setting, and several
// workers whatever this machine has.
ProgramPolicy TestPolicy(DataFolder dataFolder);

}  // namespace tessor::testing
