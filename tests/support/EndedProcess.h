#pragma once

#include <sys/types.h>

namespace tessor::testing {

// The id of a process that has ended and been collected: a child that exits at once. Checks
// that tell live writers from dead ones use it as a writer that is surely gone.
pid_t EndedProcess();

}  // namespace tessor::testing
