#include "tests/cli/TerminalSession.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/cli/ProgramRun.h"

namespace tessor::testing {
namespace {

int StatusOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TerminalSession::TerminalSession(const std::vector<std::string>& args, unsigned short columns,
                                 const std::map<std::string, std::string>& environment) {
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  if (::openpty(&m_master, &m_slave, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty failed: ") + std::strerror(errno));
  }
  ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
  ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
  // Everything the child needs is made before the fork: after it, only calls that are safe in
  // a copy of a threaded process.
  PreparedRun run = PrepareRun(args, environment);
  std::vector<char*> argv = Pointers(run.argv);
  std::vector<char*> envp = Pointers(run.envp);
  const std::string outPath = m_streams / "out";
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  m_pid = ::fork();
  if (m_pid == 0) {
    // A session of its own with the terminal as its controlling terminal, as a login shell
    // gives; its process group is then the terminal's foreground group.
    ::setsid();
    ::ioctl(m_slave, TIOCSCTTY, 0);
    ::dup2(m_slave, 0);
    ::dup2(out, 1);
    ::dup2(m_slave, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out);
  if (m_pid < 0) {
    throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
  }
}

TerminalSession::~TerminalSession() {
  Kill();
  ::close(m_master);
  if (m_slave >= 0) {
    ::close(m_slave);
  }
}

void TerminalSession::ReadAvailable(int waitMilliseconds) {
  pollfd watched{m_master, POLLIN, 0};
  if (::poll(&watched, 1, waitMilliseconds) <= 0) {
    return;
  }
  char buffer[4096];
  const ssize_t got = ::read(m_master, buffer, sizeof buffer);
  if (got > 0) {
    m_shown.append(buffer, static_cast<std::size_t>(got));
  } else if (got == 0 || errno != EINTR) {
    m_drained = true;  // no side of the terminal is open any more and all was read
  }
}

void TerminalSession::Ended(int status) {
  m_status = StatusOf(status);
  // Its settings as the program left them; then the last holder of the terminal lets go, so
  // reading ends (EIO) exactly when all the program wrote has been read.
  ::tcgetattr(m_slave, &m_finalSettings);
  ::close(m_slave);
  m_slave = -1;
}

bool TerminalSession::ReadUntil(const std::function<bool(const std::string&)>& shown,
                                std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!shown(m_shown)) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    if (m_status < 0) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        Ended(status);
      }
    }
    if (m_drained) {
      return false;
    }
    // While it runs, a short wait, so its end is noticed; once it has ended, reading is what
    // is left, and the read that finds nothing more ends at once.
    ReadAvailable(m_status < 0 ? 50 : 1000);
  }
  return true;
}

void TerminalSession::Type(const std::string& bytes) {
  if (::write(m_master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("typing at the terminal failed");
  }
}

void TerminalSession::Resize(unsigned short columns) {
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  ::ioctl(m_master, TIOCSWINSZ, &size);
}

termios TerminalSession::Settings() const {
  if (m_slave < 0) {
    return m_finalSettings;
  }
  termios settings{};
  ::tcgetattr(m_slave, &settings);
  return settings;
}

int TerminalSession::Wait(std::chrono::seconds timeout) {
  ReadUntil([](const std::string&) { return false; }, timeout);
  return m_status;
}

void TerminalSession::Kill() {
  if (m_status >= 0 || m_pid <= 0) {
    return;
  }
  ::kill(m_pid, SIGKILL);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
  Ended(status);
}

std::string TerminalSession::Out() const {
  return ReadFileBytes(m_streams / "out");
}

}  // namespace tessor::testing
