#pragma once

#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "ui/base/Clock.h"
#include "ui/list/FileListModel.h"
#include "ui/list/TypeAhead.h"
#include "ui/widgets/FocusFrameListView.h"

namespace tessor::ui {

// The file list's view: a press in a row's check strip flips that row's mark and selects it,
// Space flips the selected row's mark, typed characters select by type-ahead, and local files
// dropped on it are offered to the window as paths. A row dragged elsewhere in the list moves
// there (through the model's row mover); a line between two rows shows where a drag of rows or
// of files would land. Selection never changes a mark.
class FileListView : public FocusFrameListView {
  Q_OBJECT

 public:
  explicit FileListView(QWidget* parent = nullptr);

  // The view works on this model only; it does not take ownership.
  void SetFileListModel(FileListModel* model);
  // What flipping a row's mark does; by default it flips it in the model. The window records
  // each flip for undo through it.
  void SetMarkToggler(std::function<void(int row)> toggler) { m_toggleMark = std::move(toggler); }
  // The clock type-ahead's pauses are measured on; the steady clock unless a test sets its own.
  void SetClock(Clock clock) { m_clock = std::move(clock); }

  // The selected row, or -1.
  int SelectedRow() const;
  // The current row (where the keyboard is), or -1.
  int CurrentRow() const;
  // Makes a row current and selected after the whole list was replaced (undo, redo): recorded,
  // the row that was current when that list was recorded, or else previous, the row current
  // before the replacement, moved to the last row if the list is now shorter. With neither, or
  // an empty list, no row is current.
  void RestoreCurrentRow(int recorded, int previous);

 signals:
  // Local paths of a drop as the file system names them (exact bytes), in the drop's order,
  // folders as they were dropped, and the row they were dropped before (the row count for below
  // the last row).
  void pathsDropped(const std::vector<std::string>& paths, int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyboardSearch(const QString& search) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool InCheckStrip(const QPoint& viewportPoint) const;
  // The row a drop at this point of the viewport lands before: the row under it when the point
  // is in its upper half, the next one in its lower half, the row count below the last row.
  int DropRow(const QPoint& viewportPoint) const;
  // Qt's own drag state and drop line end with the drop.
  void EndDrop();
  void ToggleMark(int row);
  void SelectRow(int row);
  TypeAheadRows RowTexts() const;
  void Select(std::optional<int> row);

  FileListModel* m_model = nullptr;
  TypeAhead m_typeAhead;
  Clock m_clock = SteadyClock();
  std::function<void(int row)> m_toggleMark;
};

}  // namespace tessor::ui
