#include "ui/app/StopSignalCloser.h"

#include <QApplication>
#include <QWidget>

namespace tessor::ui {

StopSignalCloser::StopSignalCloser(QWidget& window)
    : m_window(&window), m_notifier(m_watcher.WakeUpDescriptor(), QSocketNotifier::Read) {
  connect(&m_notifier, &QSocketNotifier::activated, this, &StopSignalCloser::CloseWindow);
}

void StopSignalCloser::CloseWindow() {
  m_watcher.DrainWakeUps();
  // A dialog or an error box left open would keep the program waiting for a user who is gone;
  // each closes as if cancelled, and the command that opened it ends as it would then.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->isModal()) {
      widget->close();
    }
  }
  if (m_window != nullptr) {
    m_window->close();
  }
}

}  // namespace tessor::ui
