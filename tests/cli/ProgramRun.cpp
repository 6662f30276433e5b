/*
 * Starts the tessor-pak program as a child process for the tests and collects its exit status and
 * output. Each way of running it fills a list of file actions for the child's streams, and Spawn
 * then starts the child with the arguments and environment that PrepareRun puts together. The
 * child must be waited for exactly once: the functions that return a ProgramResult do so
 * themselves, while StartTessorPak leaves it to its caller. Output goes to files in a temporary
 * folder, to a pseudo-terminal or to a descriptor from the caller, and is read back only in the
 * first two cases.
 */
#include "tests/cli/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <stdexcept>

#include "tests/cli/TestPolicy.h"
#include "tests/support/TemporaryFolder.h"

extern char** environ;

namespace tessor::testing {
namespace {

// Owns a spawn's file actions, so they are destroyed on every way out.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&m_actions); }
  // A copy would destroy the same file actions twice.
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { posix_spawn_file_actions_destroy(&m_actions); }
  // The mode 0600 matters only when the flags include O_CREAT.
  void Open(int descriptor, const std::string& path, int flags) {
    posix_spawn_file_actions_addopen(&m_actions, descriptor, path.c_str(), flags, 0600);
  }
  void Duplicate(int from, int to) { posix_spawn_file_actions_adddup2(&m_actions, from, to); }
  void ChangeFolder(const std::string& folder) {
    posix_spawn_file_actions_addchdir_np(&m_actions, folder.c_str());
  }
  posix_spawn_file_actions_t* Get() { return &m_actions; }

 private:
  posix_spawn_file_actions_t m_actions;
};

// Returns the process id of the running child, or throws if it could not be started. The pointer
// arrays refer to the strings inside run, so run has to live until posix_spawn returns.
int Spawn(const std::vector<std::string>& args, FileActions& actions,
          std::map<std::string, std::string> environment) {
  PreparedRun run = PrepareRun(args, std::move(environment));
  std::vector<std::string>& argv = run.argv;
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envpPointers = Pointers(run.envp);
  pid_t pid = -1;
  // posix_spawn returns the error number directly, so errno is not consulted. It takes the
  // program's path as given, with no search through PATH.
  const int error = posix_spawn(&pid, argv[0].c_str(), actions.Get(), nullptr, argvPointers.data(),
                                envpPointers.data());
  if (error != 0) {
    throw std::runtime_error(std::string("cannot start tessor-pak: ") + std::strerror(error));
  }
  return pid;
}

}  // namespace

// Merges the test's variables into this process's environment. emplace does not replace an
// existing key, so a test that passes its own XDG_CACHE_HOME keeps it, and otherwise the user's
// real settings and cache stay out of the run.
PreparedRun PrepareRun(const std::vector<std::string>& args,
                       std::map<std::string, std::string> environment) {
  environment.emplace("XDG_CONFIG_HOME", "/nonexistent/tessor-test-config");
  environment.emplace("XDG_CACHE_HOME", TestCacheHome());
  PreparedRun run;
  run.argv = {TessorPakPath()};
  run.argv.insert(run.argv.end(), args.begin(), args.end());
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Compares the part before the equals sign: for "HOME=/root" that is "HOME". An inherited
    // entry that the map also sets is skipped, so no name appears twice with different values.
    if (environment.count(text.substr(0, text.find('='))) == 0) {
      run.envp.push_back(text);
    }
  }
  for (const auto& [name, value] : environment) {
    run.envp.push_back(name + "=" + value);
  }
  return run;
}

// The pointers lead into the caller's strings and hold only while that vector is neither changed
// nor destroyed. The null at the end is how posix_spawn finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

const char* TessorPakPath() {
  return TESSOR_PAK_PATH;
}

// Waits again when a signal interrupts the call. A child ended by a signal is reported as 128 plus
// its number, as shells do, so SIGKILL (9) gives 137.
int WaitForExit(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error("waitpid failed");
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Uses files for all three streams, so a child that prints a lot cannot stall on a full pipe. They
// are read only after it has exited, when the output is complete.
ProgramResult RunTessorPak(const std::vector<std::string>& args, const std::string& input,
                           const std::map<std::string, std::string>& environment,
                           const std::string& workingFolder) {
  TemporaryFolder streams;
  WriteFileBytes(streams / "in", input);
  FileActions actions;
  if (!workingFolder.empty()) {
    // File actions run in the order they were added, so the child changes folder before it opens
    // its streams.
    actions.ChangeFolder(workingFolder);
  }
  actions.Open(0, streams / "in", O_RDONLY);
  actions.Open(1, streams / "out", O_WRONLY | O_CREAT | O_TRUNC);
  actions.Open(2, streams / "err", O_WRONLY | O_CREAT | O_TRUNC);
  ProgramResult result;
  result.status = WaitForExit(Spawn(args, actions, environment));
  result.out = ReadFileBytes(streams / "out");
  result.err = ReadFileBytes(streams / "err");
  return result;
}

// Runs the program with standard output on a pseudo-terminal, for behaviour that depends on one.
// Standard error still goes to a file, so the two can be told apart.
ProgramResult RunTessorPakOnTerminal(const std::vector<std::string>& args) {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error(std::string("openpty failed: ") + std::strerror(errno));
  }
  // Keep the terminal from turning each LF into CR LF, so the bytes read are those written.
  termios settings{};
  ::tcgetattr(slave, &settings);
  settings.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  ::tcsetattr(slave, TCSANOW, &settings);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  TemporaryFolder streams;
  FileActions actions;
  actions.Open(0, "/dev/null", O_RDONLY);
  // The duplicate does not inherit close-on-exec, so the child keeps the terminal as descriptor 1
  // while both original descriptors close when the program starts.
  actions.Duplicate(slave, 1);
  actions.Open(2, streams / "err", O_WRONLY | O_CREAT | O_TRUNC);
  int pid = -1;
  try {
    pid = Spawn(args, actions, {});
  } catch (...) {
    ::close(master);
    ::close(slave);
    throw;
  }
  // Only the child holds the terminal now: reads end (EIO) once it has exited.
  ::close(slave);
  ProgramResult result;
  char buffer[4096];
  // The terminal is drained before the child is waited for. Its buffer is small, and a child
  // blocked on a full one would never exit.
  for (;;) {
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    result.out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(master);
  result.status = WaitForExit(pid);
  result.err = ReadFileBytes(streams / "err");
  return result;
}

// Returns while the child is still running, with its output discarded. The caller has to pass the
// process id to WaitForExit.
int StartTessorPak(const std::vector<std::string>& args) {
  FileActions actions;
  actions.Open(1, "/dev/null", O_WRONLY);
  actions.Open(2, "/dev/null", O_WRONLY);
  return Spawn(args, actions, {});
}

// Runs the child with an input path and an output descriptor chosen by the caller, for at most
// about timeoutSeconds. The descriptor is only duplicated, so the caller still has to close it,
// and result.out stays empty.
ProgramResult RunTessorPakWithStreams(const std::vector<std::string>& args,
                                      const std::string& inputPath, int outDescriptor,
                                      int timeoutSeconds) {
  TemporaryFolder streams;
  FileActions actions;
  // O_NONBLOCK only for the open itself, so a FIFO given as input cannot stall the start.
  actions.Open(0, inputPath, O_RDONLY | O_NONBLOCK);
  actions.Duplicate(outDescriptor, 1);
  actions.Open(2, streams / "err", O_WRONLY | O_CREAT | O_TRUNC);
  const int pid = Spawn(args, actions, {});
  ProgramResult result;
  // A descriptor that becomes readable when the child exits: the wait ends at that moment.
  const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd events{exited, POLLIN, 0};
  // poll takes milliseconds, so 5 seconds become 5000, and it returns 0 when the time runs out. If
  // no process descriptor could be opened, the limit does not apply and waitpid below simply waits
  // for the exit.
  const bool ended = exited < 0 || ::poll(&events, 1, timeoutSeconds * 1000) > 0;
  if (exited >= 0) {
    ::close(exited);
  }
  int status = 0;
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // The killed child has been reaped by now, so no zombie remains. The text takes the place of
    // whatever it wrote to standard error, and the status is not set.
    result.err = "timed out";
    return result;
  }
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.err = ReadFileBytes(streams / "err");
  return result;
}

}  // namespace tessor::testing
