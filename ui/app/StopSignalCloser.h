#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include "core/io/StopSignalWatcher.h"

class QWidget;

namespace tessor::ui {

// A desktop that logs out sends SIGTERM or SIGHUP, and Ctrl-C in the terminal that started the
// editor sends SIGINT; the window takes each as a close, so a running build stops at its next
// step, drops its temporary file and keeps the previous package, and no save is cut off.
// The watcher's handler only wakes its descriptor; the close happens on the GUI thread when the
// event loop, or a build handling its messages, sees the descriptor readable.
class StopSignalCloser : public QObject {
 public:
  // Installs the watcher's handlers. One at a time; throws EOutOfResources as StopSignalWatcher.
  explicit StopSignalCloser(QWidget& window);
  StopSignalCloser(const StopSignalCloser&) = delete;
  StopSignalCloser& operator=(const StopSignalCloser&) = delete;

 private:
  void CloseWindow();

  QPointer<QWidget> m_window;
  StopSignalWatcher m_watcher;
  // Declared after the watcher, so it stops watching before the descriptor is closed.
  QSocketNotifier m_notifier;
};

}  // namespace tessor::ui
