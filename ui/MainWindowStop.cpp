// Esc stops a build without closing the window.
#include <QKeySequence>
#include <QShortcut>
#include <utility>

#include "ui/MainWindow.h"
#include "ui/packaging/BuildRunner.h"

namespace tessor::ui {

QShortcut* MainWindow::MakeStopShortcut() {
  // A window shortcut, as every command key is: a control that uses Esc itself while focused
  // claims it before the window sees it, and a modal dialog, a window of its own, keeps it.
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  shortcut->setContext(Qt::WindowShortcut);
  connect(shortcut, &QShortcut::activated, this, &MainWindow::StopBuild);
  return shortcut;
}

void MainWindow::OfferEscapeTo(std::function<bool()> taker) {
  m_escapeTakers.push_back(std::move(taker));
}

void MainWindow::StopBuild() {
  for (auto taker = m_escapeTakers.rbegin(); taker != m_escapeTakers.rend(); ++taker) {
    if (*taker && (*taker)()) {
      return;
    }
  }
  if (m_runner) {
    m_runner->StopInnermost();
  }
}

}  // namespace tessor::ui
