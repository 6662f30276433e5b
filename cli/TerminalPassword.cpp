#include "cli/TerminalPassword.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "cli/PasswordLine.h"
#include "core/base/Errors.h"
#include "core/settings/PasswordFile.h"

namespace tessor::cli {
namespace {

// The terminal's echo off for as long as it lives.
class EchoOff {
 public:
  explicit EchoOff(int descriptor) : m_descriptor(descriptor) {
    if (::tcgetattr(descriptor, &m_saved) != 0) {
      return;
    }
    termios quiet = m_saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    // Anything typed before the prompt was echoed already: it is dropped, as login prompts do.
    m_active = ::tcsetattr(descriptor, TCSAFLUSH, &quiet) == 0;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    if (m_active) {
      ::tcsetattr(m_descriptor, TCSANOW, &m_saved);
    }
  }

 private:
  int m_descriptor;
  termios m_saved{};
  bool m_active = false;
};

// The stop signals held back for as long as it lives, except inside Wait, so that one arriving
// just before the wait cannot be missed: it is handled as the wait begins, which then ends.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
      sigaddset(&stops, number);
    }
    ::pthread_sigmask(SIG_BLOCK, &stops, &m_previous);
  }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
  ~StopSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

  // Waits until descriptor has input or a signal was handled; false for the signal.
  bool Wait(int descriptor) const {
    pollfd watched{descriptor, POLLIN, 0};
    if (::ppoll(&watched, 1, nullptr, &m_previous) < 0) {
      if (errno == EINTR) {
        return false;
      }
      throw EReadError(kStreamReadMessage);
    }
    return true;
  }

 private:
  sigset_t m_previous{};
};

struct LineEndAfterPrompt {
  std::ostream& prompt;
  ~LineEndAfterPrompt() { prompt << "\n" << std::flush; }
};

}  // namespace

std::optional<std::string> ReadPasswordFromTerminal(int descriptor, std::ostream& prompt,
                                                    const std::function<int()>& stopSignal) {
  const StopSignalsHeld held;
  PasswordLineCollector line;
  {
    // The Enter key is not echoed: the line it ends is ended here, whatever way the read ends.
    const LineEndAfterPrompt lineEnd{prompt};
    const EchoOff echoOff(descriptor);
    prompt << "Password: " << std::flush;
    // Byte by byte, so nothing after the line is taken from the terminal.
    for (;;) {
      if (stopSignal() != 0) {
        return std::nullopt;
      }
      if (!held.Wait(descriptor)) {
        continue;  // a signal was handled; if it was a stop signal, the check above ends
      }
      char c = 0;
      const ssize_t got = ::read(descriptor, &c, 1);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        throw EReadError(kStreamReadMessage);
      }
      if (got == 0 || !line.Take(c)) {
        break;  // Ctrl-D, or the line's end: the input ends here
      }
    }
  }
  return line.Finish();
}

}  // namespace tessor::cli
