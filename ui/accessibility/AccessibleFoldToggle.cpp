/*
 * Presents a FoldToggle to assistive tools as a button with a fold state. State and key binding
 * are read from the toggle at each request, and the toggle action calls its Click() directly,
 * before doAction returns; what is not about folding is left to QAccessibleWidget.
 */
#include "ui/accessibility/AccessibleFoldToggle.h"

#include "ui/widgets/FoldToggle.h"

namespace tessor::ui {

AccessibleFoldToggle::AccessibleFoldToggle(FoldToggle* toggle)
    : QAccessibleWidget(toggle, QAccessible::Button) {}

FoldToggle* AccessibleFoldToggle::Toggle() const {
  return static_cast<FoldToggle*>(widget());
}

QAccessible::State AccessibleFoldToggle::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  const bool expanded = Toggle()->Expanded();
  // expandable is set in both cases; expanded and collapsed come from one reading, so they never
  // agree.
  state.expandable = true;
  state.expanded = expanded;
  state.collapsed = !expanded;
  return state;
}

QStringList AccessibleFoldToggle::actionNames() const {
  return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
}

void AccessibleFoldToggle::doAction(const QString& actionName) {
  if (actionName == toggleAction()) {
    // Folding opens nothing, so unlike a command it can run before the reader hears back.
    Toggle()->Click();
    return;
  }
  QAccessibleWidget::doAction(actionName);
}

QStringList AccessibleFoldToggle::keyBindingsForAction(const QString& actionName) const {
  if (actionName == toggleAction() && !Toggle()->Key().isEmpty()) {
    return {Toggle()->Key().toString(QKeySequence::PortableText)};
  }
  return QAccessibleWidget::keyBindingsForAction(actionName);
}

}  // namespace tessor::ui
