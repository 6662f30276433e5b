// The moves' wiring: the four move keys, rows dragged within the list, and files dropped where
// the drop line points. Each is one undo step. Moves are told to the view as moves, so the
// selection and the current row travel with their entries.
#include <QKeySequence>
#include <QShortcut>

#include "ui/MainWindow.h"
#include "ui/list/FileListModel.h"
#include "ui/list/FileListView.h"
#include "ui/undo/ListMoveCommand.h"

namespace tessor::ui {

void MainWindow::WireMoves() {
  const struct {
    QKeySequence key;
    void (MainWindow::*move)();
  } keys[] = {
      {QKeySequence(Qt::ALT | Qt::Key_Up), &MainWindow::MoveRowsUp},
      {QKeySequence(Qt::ALT | Qt::Key_Down), &MainWindow::MoveRowsDown},
      {QKeySequence(Qt::ALT | Qt::Key_Home), &MainWindow::MoveRowsToTop},
      {QKeySequence(Qt::ALT | Qt::Key_End), &MainWindow::MoveRowsToBottom},
  };
  for (const auto& key : keys) {
    auto* shortcut = new QShortcut(key.key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, key.move);
  }
  m_fileListModel->SetRowMover(
      [this](const EntryMove& move) { RecordMove(QStringLiteral("drag"), move); });
  connect(m_fileListView, &FileListView::pathsDropped, this, &MainWindow::InsertDroppedPaths);
}

void MainWindow::RecordMove(const QString& text, const EntryMove& move) {
  RunCommandFunction([this, &text, &move] {
    if (!move.MovesAnything()) {
      return;
    }
    // MoveEntries fails, if at all, before it changes anything, so a failed move leaves no step.
    m_list.MoveEntries(move.from, move.to);
    m_undoStack.push(new ListMoveCommand(text, m_list, move));
  });
}

void MainWindow::MoveRowsUp() {
  RecordMove(QStringLiteral("move up"),
             MoveOnePlaceUp(EntriesToMove(m_list, m_fileListView->CurrentRow())));
}

void MainWindow::MoveRowsDown() {
  RecordMove(QStringLiteral("move down"),
             MoveOnePlaceDown(EntriesToMove(m_list, m_fileListView->CurrentRow()), m_list.Count()));
}

void MainWindow::MoveRowsToTop() {
  RecordMove(QStringLiteral("move to top"),
             GatherBefore(EntriesToMove(m_list, m_fileListView->CurrentRow()), 0));
}

void MainWindow::MoveRowsToBottom() {
  RecordMove(QStringLiteral("move to bottom"),
             GatherBefore(EntriesToMove(m_list, m_fileListView->CurrentRow()), m_list.Count()));
}

}  // namespace tessor::ui
