#pragma once

#include <signal.h>

#include <QObject>
#include <QPointer>
#include <array>

#include "core/FileDescriptor.h"

class QSocketNotifier;
class QWidget;

namespace tessor::ui {

// A desktop that logs out sends SIGTERM or SIGHUP, and Ctrl-C in the terminal that started the
// editor sends SIGINT; the window takes each as a close, so a running build stops at its next
// step, drops its temporary file and keeps the previous package, and no save is cut off.
// A signal handler may do almost nothing safely, so it only writes a byte into a socket pair;
// the close happens on the GUI thread when the event loop, or a build handling its messages,
// reads that byte.
class StopSignalCloser : public QObject {
 public:
  // Installs the handlers. One closer at a time: the handler finds its socket through a global.
  // Throws EOutOfResources when the socket pair or a handler cannot be set up.
  explicit StopSignalCloser(QWidget& window);
  StopSignalCloser(const StopSignalCloser&) = delete;
  StopSignalCloser& operator=(const StopSignalCloser&) = delete;
  // Puts the handlers that were there before back.
  ~StopSignalCloser() override;

 private:
  void CloseWindow();

  QPointer<QWidget> m_window;
  FileDescriptor m_readEnd;
  FileDescriptor m_writeEnd;
  QSocketNotifier* m_notifier = nullptr;
  // The handlers there before, in the order of the signals handled.
  std::array<struct sigaction, 3> m_previous{};
};

}  // namespace tessor::ui
