#pragma once

#include <QPixmap>
#include <QWidget>

#include "ui/widgets/PointerAwareControl.h"

namespace tessor::ui {

// A picture that tells its owner when the pointer enters and leaves it. The picture is drawn at
// its own size from the top-left corner and cut at the control's edges; with auto-size on, the
// control takes the picture's size instead. Pictures never take the keyboard focus.
class PictureControl : public PointerAwareControl {
  Q_OBJECT

 public:
  explicit PictureControl(QWidget* parent = nullptr);

  void SetPicture(const QPixmap& picture);
  const QPixmap& Picture() const { return m_picture; }

  // Turning auto-size on resizes the control to the current picture at once, and to every
  // picture set afterwards.
  void SetAutoSize(bool on);
  bool AutoSize() const { return m_autoSize; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void FitToPicture();

  QPixmap m_picture;
  bool m_autoSize = false;
};

}  // namespace tessor::ui
