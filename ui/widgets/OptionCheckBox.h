#pragma once

#include <QCheckBox>

namespace tessor::ui {

// The options' check boxes have no caption of their own (their labels stand beside them), so
// a style has no caption to draw its focus rectangle around. This one draws the style's focus
// rectangle around the whole control while it has the focus from the keyboard.
class OptionCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit OptionCheckBox(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tessor::ui
