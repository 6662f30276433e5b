#include "ui/widgets/OptionCheckBox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace tessor::ui {

OptionCheckBox::OptionCheckBox(QWidget* parent) : QCheckBox(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void OptionCheckBox::paintEvent(QPaintEvent* event) {
  QCheckBox::paintEvent(event);
  // Styles show focus cues once the keyboard has moved the focus in this window, not after a
  // click; the same rule applies here.
  if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
    return;
  }
  QPainter painter(this);
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  focus.rect = rect();
  focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
  focus.backgroundColor = palette().color(backgroundRole());
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

}  // namespace tessor::ui
