/*
 * Presents a CommandLabel to assistive tools through Qt's accessibility interface. Name, action
 * and key binding are read from the label when asked, so nothing is stored here that could go
 * stale, and a press is queued to the label's Click(). Other texts and actions go on to
 * QAccessibleWidget.
 */
#include "ui/accessibility/AccessibleCommandLabel.h"

#include <QMetaObject>

#include "ui/widgets/CommandLabel.h"

namespace tessor::ui {

AccessibleCommandLabel::AccessibleCommandLabel(CommandLabel* label)
    : QAccessibleWidget(label, QAccessible::Button) {}

CommandLabel* AccessibleCommandLabel::Label() const {
  return static_cast<CommandLabel*>(widget());
}

QString AccessibleCommandLabel::text(QAccessible::Text t) const {
  // A name set on the widget itself wins; the caption only fills in for an empty one.
  if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
    return Label()->Caption();
  }
  return QAccessibleWidget::text(t);
}

QStringList AccessibleCommandLabel::actionNames() const {
  return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void AccessibleCommandLabel::doAction(const QString& actionName) {
  if (actionName != pressAction()) {
    QAccessibleWidget::doAction(actionName);
    return;
  }
  CommandLabel* label = Label();
  // Dropped, like a click, if the label goes before the loop comes to it.
  QMetaObject::invokeMethod(
      label, [label] { label->Click(); }, Qt::QueuedConnection);
}

QStringList AccessibleCommandLabel::keyBindingsForAction(const QString& actionName) const {
  if (actionName == pressAction() && !Label()->Key().isEmpty()) {
    return {Label()->Key().toString(QKeySequence::PortableText)};
  }
  return QAccessibleWidget::keyBindingsForAction(actionName);
}

}  // namespace tessor::ui
