#include "ui/list/FileListView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

#include "project/UriList.h"
#include "ui/widgets/ListRowDelegate.h"

namespace tessor::ui {
namespace {

// Taken from the URI list's own bytes: through QUrl a name that is not valid UTF-8 would come
// back as another name.
bool CarriesRows(const QMimeData* mime) {
  return mime != nullptr && mime->hasFormat(FileListModel::RowsMimeType());
}

std::vector<std::string> LocalPaths(const QMimeData* mime) {
  if (mime == nullptr) {
    return {};
  }
  return LocalPathsFromUriList(mime->data(QStringLiteral("text/uri-list")).toStdString());
}

constexpr int kRowsLaidOutAtOnce = 500'000;

}  // namespace

FileListView::FileListView(QWidget* parent) : FocusFrameListView(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  // Laid out half a million rows at a time, so a list of ten million, loaded or undone, holds
  // the window for one batch at a time (tens of milliseconds), not for a second in one go;
  // shorter lists, every list a user scrolls through by hand, are laid out whole at once.
  setLayoutMode(QListView::Batched);
  setBatchSize(kRowsLaidOutAtOnce);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
}

void FileListView::SetFileListModel(FileListModel* model) {
  m_model = model;
  setModel(model);
}

int FileListView::SelectedRow() const {
  if (selectionModel() == nullptr) {
    return -1;
  }
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

int FileListView::CurrentRow() const {
  return currentIndex().isValid() ? currentIndex().row() : -1;
}

void FileListView::RestoreCurrentRow(int recorded, int previous) {
  if (m_model == nullptr) {
    return;
  }
  const int rows = m_model->rowCount();
  if (recorded >= 0 && recorded < rows) {
    SelectRow(recorded);
  } else if (previous >= 0 && rows > 0) {
    SelectRow(std::min(previous, rows - 1));
  }
}

bool FileListView::InCheckStrip(const QPoint& viewportPoint) const {
  const int strip = ListRowDelegate::CheckColumnWidth(this);
  if (isRightToLeft()) {
    return viewportPoint.x() >= viewport()->width() - strip;
  }
  return viewportPoint.x() < strip;
}

void FileListView::SelectRow(int row) {
  if (m_model == nullptr || row < 0 || row >= m_model->rowCount()) {
    return;
  }
  const QModelIndex index = m_model->index(row);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index);
}

void FileListView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (m_model != nullptr && event->button() == Qt::LeftButton && index.isValid() &&
      InCheckStrip(event->position().toPoint())) {
    SelectRow(index.row());
    ToggleMark(index.row());
    event->accept();
    return;
  }
  FocusFrameListView::mousePressEvent(event);
}

void FileListView::ToggleMark(int row) {
  if (m_toggleMark) {
    m_toggleMark(row);
  } else if (m_model != nullptr) {
    m_model->ToggleChecked(row);
  }
}

void FileListView::keyPressEvent(QKeyEvent* event) {
  if (m_model == nullptr) {
    FocusFrameListView::keyPressEvent(event);
    return;
  }
  if (event->key() == Qt::Key_Backspace) {
    Select(m_typeAhead.Backspace(m_clock(), RowTexts()));
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    // The mark first; the space then takes part in type-ahead like any character.
    ToggleMark(SelectedRow());
    keyboardSearch(event->text());
    event->accept();
    return;
  }
  FocusFrameListView::keyPressEvent(event);
}

void FileListView::keyboardSearch(const QString& search) {
  if (m_model == nullptr || search.isEmpty()) {
    return;
  }
  Select(m_typeAhead.Type(search, m_clock(), RowTexts()));
}

TypeAheadRows FileListView::RowTexts() const {
  return {m_model->rowCount(),
          [this](int row) { return m_model->index(row).data(Qt::DisplayRole).toString(); }};
}

void FileListView::Select(std::optional<int> row) {
  if (row) {
    SelectRow(*row);
  }
}

int FileListView::DropRow(const QPoint& viewportPoint) const {
  const int rows = m_model != nullptr ? m_model->rowCount() : 0;
  const QModelIndex index = indexAt(viewportPoint);
  if (!index.isValid()) {
    return rows;
  }
  const QRect rect = visualRect(index);
  return viewportPoint.y() < rect.center().y() ? index.row() : index.row() + 1;
}

void FileListView::EndDrop() {
  stopAutoScroll();
  setState(NoState);
  viewport()->update();
}

// Rows and files both take Qt's own handling of the drag, which draws the drop line between
// rows and scrolls near the edges; files are then taken anywhere in the list, below the last
// row included.
void FileListView::dragEnterEvent(QDragEnterEvent* event) {
  if (CarriesRows(event->mimeData())) {
    FocusFrameListView::dragEnterEvent(event);
  } else if (!LocalPaths(event->mimeData()).empty()) {
    FocusFrameListView::dragEnterEvent(event);
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
  if (CarriesRows(event->mimeData())) {
    FocusFrameListView::dragMoveEvent(event);
  } else if (!LocalPaths(event->mimeData()).empty()) {
    FocusFrameListView::dragMoveEvent(event);
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FileListView::dropEvent(QDropEvent* event) {
  const QPoint point = event->position().toPoint();
  if (CarriesRows(event->mimeData())) {
    // The model checks that the rows are its own and moves them. The drag's clean-up after a
    // move would remove the dragged rows from a model that offers removal; this one does not.
    EndDrop();
    if (m_model != nullptr && m_model->dropMimeData(event->mimeData(), Qt::MoveAction,
                                                    DropRow(point), 0, QModelIndex())) {
      event->setDropAction(Qt::MoveAction);
      event->accept();
    } else {
      event->ignore();
    }
    return;
  }
  const std::vector<std::string> paths = LocalPaths(event->mimeData());
  EndDrop();
  if (paths.empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  emit pathsDropped(paths, DropRow(point));
}

}  // namespace tessor::ui
