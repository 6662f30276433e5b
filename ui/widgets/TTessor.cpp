/*
 * Stores a pixmap, paints it unscaled and takes both the size hint and the auto-size from its
 * device-independent size.
 */
#include "ui/widgets/TTessor.h"

#include <QPainter>

namespace tessor::ui {

TTessor::TTessor(QWidget* parent) : PointerAwareControl(parent) {}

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

void TTessor::paintEvent(QPaintEvent*) {
  if (m_picture.isNull()) {
    return;
  }
  QPainter painter(this);
  painter.drawPixmap(QPoint(0, 0), m_picture);
}

void TTessor::FitToPicture() {
  // A null picture leaves the control at the size it had, where resizing to its empty size would
  // collapse it.
  if (!m_picture.isNull()) {
    resize(m_picture.deviceIndependentSize().toSize());
  }
}

}  // namespace tessor::ui
