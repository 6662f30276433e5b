#pragma once

#include <QPixmap>
#include <QWidget>

namespace tessor::ui {

// A picture that tells its owner when the pointer enters and leaves it. The picture is drawn at
// its own size from the top-left corner and cut at the control's edges; with auto-size on, the
// control takes the picture's size instead. Pictures never take the keyboard focus.
class TTessor : public QWidget {
  Q_OBJECT

 public:
  explicit TTessor(QWidget* parent = nullptr);

  void SetPicture(const QPixmap& picture);
  const QPixmap& Picture() const { return m_picture; }

  // Turning auto-size on resizes the control to the current picture at once, and to every
  // picture set afterwards.
  void SetAutoSize(bool on);
  bool AutoSize() const { return m_autoSize; }

  QSize sizeHint() const override;

 signals:
  // The left button was pressed and released over the control.
  void Clicked();
  void OnMouseEnter(QObject* sender);
  void OnMouseLeave(QObject* sender);

 protected:
  // Raise OnMouseEnter / OnMouseLeave with this control as sender; a subclass may override them
  // to react to the pointer itself.
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();

  // The pointer notifications end here: they become DoMouseEnter / DoMouseLeave and are not
  // handed to QWidget, so nothing above this control reacts to them.
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void FitToPicture();

  QPixmap m_picture;
  bool m_autoSize = false;
  bool m_leftPressed = false;
};

}  // namespace tessor::ui
