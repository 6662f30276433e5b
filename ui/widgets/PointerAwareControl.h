#pragma once

#include <QKeySequence>
#include <QWidget>

namespace tessor::ui {

// What the window's pictures and command labels have in common: they tell their owner when the
// pointer enters and leaves them, and when they are clicked, and they never take the keyboard
// focus. The pointer notifications end here: they become DoMouseEnter / DoMouseLeave and are
// not handed to QWidget, so nothing above the control reacts to them.
class PointerAwareControl : public QWidget {
  Q_OBJECT

 public:
  explicit PointerAwareControl(QWidget* parent = nullptr);

  // Does what a click of the left button does, for a click that comes another way (a screen
  // reader's action).
  void Click();
  // The window's key that does what a click does, if it has one. The control takes no keys
  // itself; this is for screen readers, which do not show the tool tip that names the key.
  void SetKey(const QKeySequence& key) { m_key = key; }
  const QKeySequence& Key() const { return m_key; }

 signals:
  // The left button was pressed and released over the control.
  void clicked();
  void pointerEntered(QObject* sender);
  void pointerLeft(QObject* sender);

 protected:
  // Raise pointerEntered / pointerLeft with this control as sender; a subclass may override them
  // to react to the pointer itself.
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();

  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The second press of a double-click is not a click of its own: a double-click clicks once.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool m_leftPressed = false;
  QKeySequence m_key;
};

}  // namespace tessor::ui
