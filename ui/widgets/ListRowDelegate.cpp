#include "ui/widgets/ListRowDelegate.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPen>
#include <QStringList>
#include <QStyle>
#include <QToolTip>

#include "ui/widgets/DottedFocusRect.h"

namespace tessor::ui {

namespace {

const QColor kSelectedFill(0xEE, 0xEE, 0xFF);
const QColor kSelectedText(0x00, 0x66, 0x66);
const QColor kRestFill(0xFF, 0xFF, 0xFF);
const QColor kBoxFill(0xFF, 0xFF, 0xFF);
const QColor kBoxFrame(0x33, 0x33, 0x33);
const QColor kTickColor(0x00, 0x00, 0x00);
constexpr int kTextIndent = 2;
constexpr int kCheckColumnExtra = 2;

const QStyle* StyleOf(const QWidget* widget) {
  return widget != nullptr ? widget->style() : QApplication::style();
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

bool ListRowDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                                  const QModelIndex&) {
  return false;
}

bool ListRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  const QString text = index.data(Qt::DisplayRole).toString();
  const int textLeft =
      option.rect.left() + (m_hasCheckColumn ? CheckColumnWidth(option.widget) : 0) + kTextIndent;
  const int textRight = textLeft + QFontMetrics(option.font).horizontalAdvance(text);
  QStringList tip;
  if (textRight > view->viewport()->width()) {
    tip << text;
  }
  // What the model adds about the row (the file a report line concerns) shows cut or not.
  const QString note = index.data(Qt::ToolTipRole).toString();
  if (!note.isEmpty()) {
    tip << note;
  }
  if (!tip.isEmpty()) {
    QToolTip::showText(event->globalPos(), tip.join(QLatin1Char('\n')), view->viewport(),
                       option.rect);
  } else {
    QToolTip::hideText();
  }
  return true;
}

void ListRowDelegate::PaintCheckBox(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QRect& column, bool checked) const {
  // The column shows the view's own background in every row, selected or not.
  painter->fillRect(column, option.palette.brush(QPalette::Base));

  // The box is laid out in device pixels, so that at any scale factor its frame lines are whole
  // pixels and it stays centred inside the row.
  const QStyle* style = StyleOf(option.widget);
  const int styleBox =
      std::min(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget),
               style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, option.widget));
  const QTransform toDevice = painter->deviceTransform();
  const qreal ratio = std::abs(toDevice.m22());
  // Whole device pixels that every row has, whatever fraction the scale leaves over, so the boxes
  // of all rows are the same.
  const QPoint origin = toDevice.map(QPointF(column.topLeft())).toPoint();
  const int width = static_cast<int>(column.width() * ratio);
  const int height = static_cast<int>(column.height() * ratio);
  int side = std::min({qRound(styleBox * ratio), width, height});
  // Equal margins left and right; the row's odd height then leaves one spare pixel below.
  if ((width - side) % 2 != 0) {
    --side;
  }
  if (side < 3) {
    return;
  }
  const QRect box(origin.x() + (width - side) / 2, origin.y() + (height - side) / 2, side, side);
  const int frame = std::max(1, qRound(ratio));

  painter->save();
  // From here on, coordinates are device pixels.
  painter->setWorldTransform(toDevice.inverted() * painter->worldTransform());
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->fillRect(box, kBoxFrame);
  painter->fillRect(box.adjusted(frame, frame, -frame, -frame), kBoxFill);
  if (checked) {
    // The tick scales with the box: down from the left to the bottom third, up to the top right.
    const QRectF inside =
        QRectF(box).adjusted(side * 0.22, side * 0.22, -side * 0.22, -side * 0.22);
    const QPointF points[] = {
        {inside.left(), inside.top() + inside.height() * 0.5},
        {inside.left() + inside.width() * 0.4, inside.bottom()},
        {inside.right(), inside.top()},
    };
    QPen pen(kTickColor, std::max(1.0, side / 6.0));
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(pen);
    painter->drawPolyline(points, 3);
  }
  painter->restore();
}

}  // namespace tessor::ui
