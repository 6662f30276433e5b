#include "ui/widgets/TTessor.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tessor::ui {

TTessor::TTessor(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void TTessor::SetPicture(const QPixmap& picture) {
  m_picture = picture;
  if (m_autoSize) {
    FitToPicture();
  }
  updateGeometry();
  update();
}

void TTessor::SetAutoSize(bool on) {
  m_autoSize = on;
  if (m_autoSize) {
    FitToPicture();
  }
}

QSize TTessor::sizeHint() const {
  return m_picture.isNull() ? QWidget::sizeHint() : m_picture.deviceIndependentSize().toSize();
}

void TTessor::DoMouseEnter() {
  emit OnMouseEnter(this);
}

void TTessor::DoMouseLeave() {
  emit OnMouseLeave(this);
}

void TTessor::enterEvent(QEnterEvent* event) {
  DoMouseEnter();
  event->accept();
}

void TTessor::leaveEvent(QEvent* event) {
  DoMouseLeave();
  event->accept();
}

void TTessor::paintEvent(QPaintEvent*) {
  if (m_picture.isNull()) {
    return;
  }
  QPainter painter(this);
  painter.drawPixmap(QPoint(0, 0), m_picture);
}

void TTessor::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_leftPressed = true;
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void TTessor::mouseReleaseEvent(QMouseEvent* event) {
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

void TTessor::FitToPicture() {
  if (!m_picture.isNull()) {
    resize(m_picture.deviceIndependentSize().toSize());
  }
}

}  // namespace tessor::ui
