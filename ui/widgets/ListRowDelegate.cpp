#include "ui/widgets/ListRowDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace tessor::ui {

namespace {

const QColor kSelectedFill(0xEE, 0xEE, 0xFF);
const QColor kSelectedText(0x00, 0x66, 0x66);
const QColor kRestFill(0xFF, 0xFF, 0xFF);
const QColor kFocusColor(0x00, 0x00, 0x00);
constexpr int kTextIndent = 2;
constexpr int kCheckColumnExtra = 2;

const QStyle* StyleOf(const QWidget* widget) {
  return widget != nullptr ? widget->style() : QApplication::style();
}

// One-pixel lines of every other pixel along the inside of the rectangle. The pattern is drawn
// here rather than by the style because styles differ: some draw no focus frame at all unless
// the focus came from the keyboard, and some draw it solid.
void DrawDottedFocusRect(QPainter* painter, const QRect& rect) {
  const QBrush dots(kFocusColor, Qt::Dense4Pattern);
  painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), dots);
  painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), dots);
  painter->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), dots);
  painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), dots);
}

}  // namespace

ListRowDelegate::ListRowDelegate(int rowHeight, const QColor& restTextColor, bool hasCheckColumn,
                                 QObject* parent)
    : QStyledItemDelegate(parent),
      m_rowHeight(rowHeight),
      m_restTextColor(restTextColor),
      m_hasCheckColumn(hasCheckColumn) {}

int ListRowDelegate::CheckColumnWidth(const QWidget* view) {
  return StyleOf(view)->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + kCheckColumnExtra;
}

void ListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  painter->save();

  QRect row = option.rect;
  if (m_hasCheckColumn) {
    const int columnWidth = CheckColumnWidth(option.widget);
    const QRect column(row.left(), row.top(), columnWidth, row.height());
    row.setLeft(column.right() + 1);
    PaintCheckBox(painter, option, column,
                  index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked);
  }

  const bool selected = option.state.testFlag(QStyle::State_Selected);
  QColor textColor =
      m_restTextColor.isValid() ? m_restTextColor : option.palette.color(QPalette::Text);
  if (selected) {
    textColor = kSelectedText;
  }
  painter->fillRect(row, selected ? kSelectedFill : kRestFill);

  // The text cell's top sits on the row's top, so a font taller than the row runs over its
  // bottom instead of being centred or shrunk; the painter sets no clip of its own.
  const QFontMetrics metrics(option.font);
  painter->setFont(option.font);
  painter->setPen(textColor);
  painter->drawText(QPoint(row.left() + kTextIndent, row.top() + metrics.ascent()),
                    index.data(Qt::DisplayRole).toString());

  if (option.state.testFlag(QStyle::State_HasFocus)) {
    DrawDottedFocusRect(painter, row);
  }

  painter->restore();
}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const QFontMetrics metrics(option.font);
  int width = kTextIndent + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
  if (m_hasCheckColumn) {
    width += CheckColumnWidth(option.widget);
  }
  return QSize(width, m_rowHeight);
}

void ListRowDelegate::PaintCheckBox(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QRect& column, bool checked) const {
  const QStyle* style = StyleOf(option.widget);
  const int boxWidth = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget);
  const int boxHeight = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, option.widget);

  // The column shows the view's own background in every row, selected or not.
  painter->fillRect(column, option.palette.brush(QPalette::Base));

  QStyleOptionButton box;
  if (option.widget != nullptr) {
    box.initFrom(option.widget);
  }
  box.rect = QRect(column.left() + (column.width() - boxWidth) / 2,
                   column.top() + (column.height() - boxHeight) / 2, boxWidth, boxHeight);
  box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
  box.palette = option.palette;
  // A check box taller than the row stays inside its own row.
  painter->save();
  painter->setClipRect(column);
  style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
  painter->restore();
}

}  // namespace tessor::ui
