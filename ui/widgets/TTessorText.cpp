/*
 * Paints a caption on a coloured background inside a border and reports pointer entry, exit and
 * left clicks as signals. The setters store a value and schedule a repaint, and paintEvent reads
 * what they stored. A left press sets m_leftPressed and the next left release uses it up, so a
 * release with no press before it emits nothing.
 */
#include "ui/widgets/TTessorText.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace tessor::ui {

namespace {

constexpr int kBorderWidth = 1;
const QColor kBorderColor(0x00, 0x00, 0x00);

}  // namespace

TTessorText::TTessorText(QWidget* parent) : TTessorText(QString(), parent) {}

// The background starts as the palette's window colour, read once here, so a later palette change
// does not alter it.
TTessorText::TTessorText(const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(caption), m_color(palette().color(QPalette::Window)) {
  setFocusPolicy(Qt::NoFocus);
  // Every pixel is painted here, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTessorText::SetCaption(const QString& caption) {
  if (caption == m_caption) {
    return;
  }
  m_caption = caption;
  updateGeometry();
  update();
}

void TTessorText::SetColor(const QColor& color) {
  if (color == m_color) {
    return;
  }
  m_color = color;
  update();
}

QSize TTessorText::sizeHint() const {
  const QFontMetrics metrics(font());
  // The border adds a pixel on each side: a caption 40 wide in a font 13 high asks for 42 by 15.
  return QSize(metrics.horizontalAdvance(m_caption), metrics.height()) +
         QSize(2 * kBorderWidth, 2 * kBorderWidth);
}

void TTessorText::DoMouseEnter() {
  emit OnMouseEnter(this);
}

void TTessorText::DoMouseLeave() {
  emit OnMouseLeave(this);
}

void TTessorText::enterEvent(QEnterEvent* event) {
  DoMouseEnter();
  event->accept();
}

void TTessorText::leaveEvent(QEvent* event) {
  DoMouseLeave();
  event->accept();
}

void TTessorText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The border is what remains of this fill once the inside is painted over it. The fill also
  // covers the whole widget, as WA_OpaquePaintEvent requires.
  painter.fillRect(rect(), kBorderColor);
  const QRect inside = rect().adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
  painter.fillRect(inside, m_color);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  painter.drawText(inside, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_caption);
}

void TTessorText::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_leftPressed = true;
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void TTessorText::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && m_leftPressed) {
    m_leftPressed = false;
    event->accept();
    // A press dragged off the control before release is a change of mind, not a click.
    if (rect().contains(event->position().toPoint())) {
      emit Clicked();
    }
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace tessor::ui
