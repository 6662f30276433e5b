/*
 * Marks a PasswordBox as an editable password field and answers a request for its value with an
 * empty string, without asking the base class; other texts come from there.
 */
#include "ui/accessibility/AccessiblePasswordBox.h"

#include "ui/widgets/PasswordBox.h"

namespace tessor::ui {

AccessiblePasswordBox::AccessiblePasswordBox(PasswordBox* box)
    : QAccessibleWidget(box, QAccessible::EditableText) {}

QString AccessiblePasswordBox::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) {
    return {};
  }
  return QAccessibleWidget::text(t);
}

QAccessible::State AccessiblePasswordBox::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.passwordEdit = true;
  state.editable = true;
  return state;
}

}  // namespace tessor::ui
