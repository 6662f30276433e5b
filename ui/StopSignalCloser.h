#pragma once

#include <signal.h>

#include <QObject>
#include <QPointer>

#include "core/FileDescriptor.h"

class QSocketNotifier;
class QWidget;

namespace tessor::ui {

// A desktop that logs out sends SIGTERM or SIGHUP; the window takes either as a close, so a
// running build stops at its next step, drops its temporary file and keeps the previous package.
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
  struct sigaction m_previousTerm {};
  struct sigaction m_previousHangUp {};
};

}  // namespace tessor::ui
