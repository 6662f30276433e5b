#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace tessor::ui {

// Paints the rows of the editor's two lists, the file list (with a check column) and the build
// report (without). Every row is painted the same way: a selected row gets #EEEEFF behind #006666
// text, any other row white behind the list's own text colour; the text starts 2 pixels in from
// the row's left edge at the row's top, and runs on uncut and unelided (only the view's edge cuts
// it); the current row gets one dotted focus rectangle while the view has the focus. With a check
// column the row gives the style's check box width plus 2 pixels on its left to a centred flat
// check box, ticked for Qt::Checked, on the view's background even when the row is selected. The
// box is drawn here, no taller than the row, because a style's box is often taller than the
// 13-pixel row and would lose its bottom edge. Rows have a
// fixed height whatever the font. A row reads only its own Qt::DisplayRole and
// Qt::CheckStateRole, so painting never walks or copies the list.
class ListRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // restTextColor is the text colour of unselected rows; an invalid colour means the view's
  // palette text colour at the time of painting.
  ListRowDelegate(int rowHeight, const QColor& restTextColor, bool hasCheckColumn,
                  QObject* parent = nullptr);

  int RowHeight() const { return m_rowHeight; }

  // Width of the check column in the given view's style: the check box's width plus 2.
  static int CheckColumnWidth(const QWidget* view);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Marks belong to the view, which flips one on the press in its check strip or on Space; the
  // standard delegate would flip it again on the release and on its own keys.
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  // A row whose text the view's edge cuts shows its whole text in a tool tip, so a long path or
  // failure line can still be read; below it comes the row's own Qt::ToolTipRole, if any. A row
  // that fits and has no tool tip of its own shows none.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  void PaintCheckBox(QPainter* painter, const QStyleOptionViewItem& option, const QRect& column,
                     bool checked) const;

  int m_rowHeight;
  QColor m_restTextColor;
  bool m_hasCheckColumn;
};

}  // namespace tessor::ui
