#include "ui/StopSignalCloser.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <string>

#include "core/Errors.h"

namespace tessor::ui {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGHUP, SIGINT};

// The write end for the handler; -1 while no closer exists.
std::atomic<int> g_writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

void OnStopSignal(int) {
  const int savedErrno = errno;
  const int descriptor = g_writeEnd.load();
  if (descriptor >= 0) {
    // Non-blocking: with bytes already waiting, one more changes nothing and may be dropped.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(descriptor, &byte, 1);
  }
  errno = savedErrno;
}

[[noreturn]] void FailSettingUp(const char* what) {
  throw EOutOfResources(std::string("Cannot watch for stop signals: ") + what + ": " +
                        SystemErrorText(errno));
}

}  // namespace

StopSignalCloser::StopSignalCloser(QWidget& window) : m_window(&window) {
  int sockets[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets) != 0) {
    FailSettingUp("socketpair");
  }
  m_readEnd = FileDescriptor(sockets[0]);
  m_writeEnd = FileDescriptor(sockets[1]);
  int expected = -1;
  if (!g_writeEnd.compare_exchange_strong(expected, m_writeEnd.Get())) {
    errno = EBUSY;
    FailSettingUp("another closer is installed");
  }

  m_notifier = new QSocketNotifier(m_readEnd.Get(), QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &StopSignalCloser::CloseWindow);

  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume, so the rest of the program never sees EINTR from us.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    if (::sigaction(kStopSignals[i], &action, &m_previous[i]) != 0) {
      const int error = errno;
      while (i-- > 0) {
        ::sigaction(kStopSignals[i], &m_previous[i], nullptr);
      }
      g_writeEnd.store(-1);
      errno = error;
      FailSettingUp("sigaction");
    }
  }
}

StopSignalCloser::~StopSignalCloser() {
  delete m_notifier;  // before the socket it watches is closed
  for (std::size_t i = kStopSignals.size(); i-- > 0;) {
    ::sigaction(kStopSignals[i], &m_previous[i], nullptr);
  }
  g_writeEnd.store(-1);
}

void StopSignalCloser::CloseWindow() {
  char bytes[64];
  while (::read(m_readEnd.Get(), bytes, sizeof bytes) > 0) {
  }
  if (m_window != nullptr) {
    m_window->close();
  }
}

}  // namespace tessor::ui
