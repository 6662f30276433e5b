/*
 * Closes the window once the wake-up descriptor turns readable; draining comes first, since the
 * notifier fires again while unread bytes remain.
 */
#include "ui/StopSignalCloser.h"

#include <QWidget>

namespace tessor::ui {

StopSignalCloser::StopSignalCloser(QWidget& window)
    : m_window(&window), m_notifier(m_watcher.WakeUpDescriptor(), QSocketNotifier::Read) {
  connect(&m_notifier, &QSocketNotifier::activated, this, &StopSignalCloser::CloseWindow);
}

void StopSignalCloser::CloseWindow() {
  m_watcher.DrainWakeUps();
  if (m_window != nullptr) {
    m_window->close();
  }
}

}  // namespace tessor::ui
