/*
 * Draws the four edges as one-pixel fills with a half-density pattern brush, which leaves the
 * pixels between the dots untouched.
 */
#include "ui/widgets/DottedFocusRect.h"

#include <QBrush>
#include <QColor>
#include <QPainter>

namespace tessor::ui {

void DrawDottedFocusRect(QPainter* painter, const QRect& rect) {
  const QBrush dots(QColor(0x00, 0x00, 0x00), Qt::Dense4Pattern);
  painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), dots);
  // QRect's bottom is top + height - 1, so this line stays inside: top 0 and height 20 give row
  // 19.
  painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), dots);
  painter->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), dots);
  painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), dots);
}

}  // namespace tessor::ui
