/*
 * Turns Qt's enter, leave and left-button events into signals for the owner. A left press sets
 * m_leftPressed, and a left release counts as a click only if it finds the flag set; other buttons
 * go on to QWidget. Click emits the same signal directly and leaves the flag alone.
 */
#include "ui/widgets/PointerAwareControl.h"

#include <QEnterEvent>
#include <QMouseEvent>

namespace tessor::ui {

PointerAwareControl::PointerAwareControl(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void PointerAwareControl::Click() {
  emit clicked();
}

void PointerAwareControl::DoMouseEnter() {
  emit pointerEntered(this);
}

void PointerAwareControl::DoMouseLeave() {
  emit pointerLeft(this);
}

void PointerAwareControl::enterEvent(QEnterEvent* event) {
  DoMouseEnter();
  event->accept();
}

void PointerAwareControl::leaveEvent(QEvent* event) {
  DoMouseLeave();
  event->accept();
}

void PointerAwareControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_leftPressed = true;
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void PointerAwareControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && m_leftPressed) {
    m_leftPressed = false;
    event->accept();
    // A press dragged off the control before release is a change of mind, not a click.
    if (rect().contains(event->position().toPoint())) {
      emit clicked();
    }
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void PointerAwareControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Qt sends press, release, double-click, release. With the flag clear, the last release goes
    // to QWidget and emits no second click.
    m_leftPressed = false;
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace tessor::ui
