/*
 * Paints a bordered, single-line caption and keeps its layout, picture and accessible name in step
 * with it. The setters return early when nothing changes, so repeated calls cost no repaint.
 */
#include "ui/widgets/CommandLabel.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>

namespace tessor::ui {

namespace {

constexpr int kBorderWidth = 1;
const QColor kBorderColor(0x00, 0x00, 0x00);

}  // namespace

CommandLabel::CommandLabel(QWidget* parent) : CommandLabel(QString(), parent) {}

CommandLabel::CommandLabel(const QString& caption, QWidget* parent)
    : PointerAwareControl(parent), m_caption(caption), m_color(palette().color(QPalette::Window)) {
  // Every pixel is painted here, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CommandLabel::SetCaption(const QString& caption) {
  if (caption == m_caption) {
    return;
  }
  m_caption = caption;
  // The size hint depends on the caption, so the layout has to ask for it again; a colour change
  // needs only the repaint.
  updateGeometry();
  update();
  // The caption is the command's name to a screen reader too.
  QAccessibleEvent event(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void CommandLabel::SetColor(const QColor& color) {
  if (color == m_color) {
    return;
  }
  m_color = color;
  update();
}

QSize CommandLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  // The border is added on both sides: a caption 50 wide and 16 high asks for 52 by 18.
  return QSize(metrics.horizontalAdvance(m_caption), metrics.height()) +
         QSize(2 * kBorderWidth, 2 * kBorderWidth);
}

void CommandLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBorderColor);
  const QRect inside = rect().adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
  // Filling the inside over the full black rectangle leaves just its outermost pixels as the
  // border.
  painter.fillRect(inside, m_color);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  painter.drawText(inside, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_caption);
}

}  // namespace tessor::ui
