/*
 * Holds the expanded state and tells assistive technology when it really changes.
 */
#include "ui/widgets/FoldToggle.h"

#include <QAccessible>

namespace tessor::ui {

FoldToggle::FoldToggle(QWidget* parent) : PictureControl(parent) {}

void FoldToggle::SetExpanded(bool expanded) {
  if (expanded == m_expanded) {
    return;
  }
  m_expanded = expanded;
  QAccessible::State changed;
  // These flags mark which states changed, not their new values; both flip together, whichever way
  // the toggle goes.
  changed.expanded = true;
  changed.collapsed = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

}  // namespace tessor::ui
