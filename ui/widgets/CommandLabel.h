#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "ui/widgets/PointerAwareControl.h"

namespace tessor::ui {

// The label of a command: one line of text inside a one-pixel black border, on a background painted
// in its own colour, that tells its owner when the pointer enters and leaves it. The caption starts
// at the top-left corner inside the border, in the widget's font and its palette's window-text
// colour. The colour is the background alone: changing it leaves the caption, font and border as
// they are, which is what lets command labels light up under the pointer.
class CommandLabel : public PointerAwareControl {
  Q_OBJECT

 public:
  explicit CommandLabel(QWidget* parent = nullptr);
  explicit CommandLabel(const QString& caption, QWidget* parent = nullptr);

  void SetCaption(const QString& caption);
  const QString& Caption() const { return m_caption; }

  void SetColor(const QColor& color);
  const QColor& Color() const { return m_color; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_caption;
  QColor m_color;
};

}  // namespace tessor::ui
