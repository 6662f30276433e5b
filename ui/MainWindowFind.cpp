// The find bar's wiring: Ctrl+F opens it, typing moves the current row to the first match at or
// below it, F3 and Shift+F3 go on either way round the list, Enter and Shift+Enter in the box
// too, and Esc closes it. Its buttons tick what it found and the files missing on disk
// (Ctrl+Shift+M anywhere; looked for off the window's thread), each one step to undo. Nothing is
// ever hidden from the list, so " delete file" removes only rows the user can see.
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include "core/base/Errors.h"
#include "project/EntryPlaceText.h"
#include "project/ProjectSession.h"
#include "ui/MainWindow.h"
#include "ui/base/PathText.h"
#include "ui/layout/Docker.h"
#include "ui/list/FileListModel.h"
#include "ui/list/FileListView.h"
#include "ui/list/MissingRowsLook.h"
#include "ui/widgets/FindBar.h"

namespace tessor::ui {

void MainWindow::WireFind() {
  // Esc anywhere in the window closes the bar while it shows; only then does it stop a build.
  OfferEscapeTo([this] {
    if (m_findBar->isHidden()) {
      return false;
    }
    CloseFindBar();
    return true;
  });
  m_findCountTimer = new QTimer(this);
  m_findCountTimer->setSingleShot(true);
  m_findCountTimer->setInterval(0);
  connect(m_findCountTimer, &QTimer::timeout, this, &MainWindow::ShowFindCount);
  m_missingLook = std::make_unique<MissingRowsLook>(
      m_list,
      [this](const std::vector<std::int32_t>& rows) {
        TickRows(QStringLiteral("tick missing"), [&rows] { return rows; });
      },
      [this] { RunCommandFunction([] { throw EOutOfMemory(kOutOfMemoryMessage); }); });
  m_missingLook->SetEntryFolder([this] { return m_session->EntryFolder(); });

  const struct {
    QKeySequence key;
    void (MainWindow::*action)();
  } keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_F), &MainWindow::OpenFindBar},
      {QKeySequence(Qt::Key_F3), &MainWindow::FindNext},
      {QKeySequence(Qt::SHIFT | Qt::Key_F3), &MainWindow::FindPrevious},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), &MainWindow::TickMissing},
  };
  for (const auto& key : keys) {
    auto* shortcut = new QShortcut(key.key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, key.action);
  }

  connect(m_findBar, &FindBar::textEdited, this, &MainWindow::FindTyped);
  connect(m_findBar, &FindBar::nextAsked, this, &MainWindow::FindNext);
  connect(m_findBar, &FindBar::previousAsked, this, &MainWindow::FindPrevious);
  connect(m_findBar, &FindBar::tickAllAsked, this, &MainWindow::TickFound);
  connect(m_findBar, &FindBar::tickMissingAsked, this, &MainWindow::TickMissing);

  // The count follows the current row and the list's changes while the bar shows.
  const auto countLater = [this] {
    if (m_findBar->isVisible()) {
      m_findCountTimer->start();
    }
  };
  connect(m_fileListView->selectionModel(), &QItemSelectionModel::currentChanged, this, countLater);
  connect(m_fileListModel.get(), &QAbstractItemModel::rowsInserted, this, countLater);
  connect(m_fileListModel.get(), &QAbstractItemModel::rowsRemoved, this, countLater);
  connect(m_fileListModel.get(), &QAbstractItemModel::modelReset, this, countLater);

  // Tab goes from the list through the bar, while it shows, to the report.
  setTabOrder(m_fileListView, m_findBar->TextBox());
  setTabOrder(m_findBar->TextBox(), m_findBar->TickAllButton());
  setTabOrder(m_findBar->TickAllButton(), m_findBar->TickMissingButton());
  setTabOrder(m_findBar->TickMissingButton(), m_reportView);
}

void MainWindow::OpenFindBar() {
  if (!m_findBar->isVisible()) {
    m_findBar->show();
    // A hidden window sends no show events to its docker.
    Docker::ApplyTo(m_findBar->parentWidget());
    ShowFindCount();
  }
  m_findBar->FocusText();
}

void MainWindow::CloseFindBar() {
  if (m_findBar->isHidden()) {
    return;
  }
  m_findBar->hide();
  Docker::ApplyTo(m_findBar->parentWidget());
  m_fileListView->setFocus(Qt::OtherFocusReason);
}

void MainWindow::FindTyped(const QString& text) {
  m_find.SetText(QStringToPath(text));
  if (const auto row = m_find.Next(m_list, m_fileListView->CurrentRow(), true)) {
    MakeRowCurrent(*row);
  }
  ShowFindCount();
}

void MainWindow::FindNext() {
  if (m_findBar->isHidden()) {
    OpenFindBar();
  }
  if (const auto row = m_find.Next(m_list, m_fileListView->CurrentRow(), false)) {
    MakeRowCurrent(*row);
  }
  ShowFindCount();
}

void MainWindow::FindPrevious() {
  if (m_findBar->isHidden()) {
    OpenFindBar();
  }
  const int current = m_fileListView->CurrentRow();
  // With no current row, the one before the top wraps to the last match.
  if (const auto row = m_find.Previous(m_list, current < 0 ? 0 : current)) {
    MakeRowCurrent(*row);
  }
  ShowFindCount();
}

void MainWindow::MakeRowCurrent(int row) {
  const QModelIndex index = m_fileListModel->index(row);
  m_fileListView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  m_fileListView->scrollTo(index);
}

void MainWindow::ShowFindCount() {
  m_findCountTimer->stop();
  if (m_findBar->Text().isEmpty()) {
    m_findBar->SetCount(QString());
    return;
  }
  const std::size_t found = m_find.Matches(m_list).size();
  if (found == 0) {
    m_findBar->SetCount(QStringLiteral("no match"));
    return;
  }
  const QString total = QString::fromStdString(WithThousandsSeparators(std::int64_t(found)));
  if (const auto position = m_find.PositionOf(m_list, m_fileListView->CurrentRow())) {
    m_findBar->SetCount(QString::fromStdString(WithThousandsSeparators(std::int64_t(*position))) +
                        QStringLiteral(" of ") + total);
  } else {
    m_findBar->SetCount(total +
                        (found == 1 ? QStringLiteral(" match") : QStringLiteral(" matches")));
  }
}

void MainWindow::TickFound() {
  TickRows(QStringLiteral("tick found"), [this] { return m_find.Matches(m_list); });
}

void MainWindow::TickMissing() {
  // The rows are ticked once looked at; asking again meanwhile waits for the same look.
  m_missingLook->Start();
}

}  // namespace tessor::ui
