/*
 * Draws one pixmap unscaled; setting a picture and switching auto-size on both resize the widget
 * through FitToPicture.
 */
#include "ui/widgets/PictureControl.h"

#include <QPainter>

namespace tessor::ui {

PictureControl::PictureControl(QWidget* parent) : PointerAwareControl(parent) {}

void PictureControl::SetPicture(const QPixmap& picture) {
  m_picture = picture;
  if (m_autoSize) {
    FitToPicture();
  }
  updateGeometry();
  update();
}

void PictureControl::SetAutoSize(bool on) {
  m_autoSize = on;
  if (m_autoSize) {
    FitToPicture();
  }
}

QSize PictureControl::sizeHint() const {
  // The hint is in logical pixels: a picture of 200 by 100 pixels with a device pixel ratio of 2
  // gives 100 by 50.
  return m_picture.isNull() ? QWidget::sizeHint() : m_picture.deviceIndependentSize().toSize();
}

void PictureControl::paintEvent(QPaintEvent*) {
  if (m_picture.isNull()) {
    return;
  }
  QPainter painter(this);
  painter.drawPixmap(QPoint(0, 0), m_picture);
}

void PictureControl::FitToPicture() {
  if (!m_picture.isNull()) {
    resize(m_picture.deviceIndependentSize().toSize());
  }
}

}  // namespace tessor::ui
