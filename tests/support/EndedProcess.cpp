/*
 * Forks a child that leaves through _exit, running none of the test program's exit handlers, and
 * waits for it before returning its id.
 */
#include "tests/support/EndedProcess.h"

#include <sys/wait.h>
#include <unistd.h>

namespace tessor::testing {

pid_t EndedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

}  // namespace tessor::testing
