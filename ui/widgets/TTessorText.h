#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace tessor::ui {

// A one-line static text inside a one-pixel black border, on a background painted in its own
// colour, that tells its owner when the pointer enters and leaves it. The caption starts at the
// top-left corner inside the border, in the widget's font and its palette's window-text colour.
// The colour is the background alone: changing it leaves the caption, font and border as they
// are, which is what lets command labels light up under the pointer.
class TTessorText : public QWidget {
  Q_OBJECT

 public:
  explicit TTessorText(QWidget* parent = nullptr);
  explicit TTessorText(const QString& caption, QWidget* parent = nullptr);

  void SetCaption(const QString& caption);
  const QString& Caption() const { return m_caption; }

  void SetColor(const QColor& color);
  const QColor& Color() const { return m_color; }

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
  QString m_caption;
  QColor m_color;
  bool m_leftPressed = false;
};

}  // namespace tessor::ui
