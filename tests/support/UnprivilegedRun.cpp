/*
 * Forks a child to run a check with reduced rights and carries its result string back through a
 * pipe. The parent reads to end of file, then reaps the child and judges its exit status,
 * appending a note to whatever text arrived if the child ended abnormally.
 */
#include "tests/support/UnprivilegedRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace tessor::testing {

std::string RunUnprivileged(const std::function<std::string()>& check) {
  int channel[2];
  if (::pipe(channel) != 0) {
    return "pipe failed";
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    return "fork failed";
  }
  if (pid == 0) {
    ::close(channel[0]);
    std::string result;
    // The group is changed first, because a process that has given up root may no longer switch
    // its group ids.
    if (::geteuid() == 0 && (::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
                             ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0)) {
      result = "could not drop to an unprivileged user";
    } else {
      try {
        result = check();
      } catch (const std::exception& failure) {
        result = std::string("uncaught: ") + failure.what();
      }
    }
    const char* data = result.data();
    std::size_t left = result.size();
    while (left > 0) {
      const ssize_t written = ::write(channel[1], data, left);
      if (written <= 0) {
        break;
      }
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    ::_exit(0);  // no destructors, no test framework teardown in the child
  }
  ::close(channel[1]);
  std::string result;
  char buffer[4096];
  ssize_t got = 0;
  // Draining the pipe before waitpid avoids a deadlock: a result larger than the pipe's capacity
  // blocks the child until someone reads.
  while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0) {
    result.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    result += "child ended abnormally (status " + std::to_string(status) + ")";
  }
  return result;
}

}  // namespace tessor::testing
