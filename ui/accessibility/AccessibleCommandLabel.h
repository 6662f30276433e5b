#pragma once

#include <QAccessibleWidget>

namespace tessor::ui {

class CommandLabel;

// A command label as a screen reader meets it: a push button named by its caption, described by
// its tool tip, whose press action runs the command as a click does. The press is carried out
// from the event loop, as a click is: a command may open a modal dialog, and the reader's call
// must be answered before it does.
class AccessibleCommandLabel : public QAccessibleWidget {
 public:
  explicit AccessibleCommandLabel(CommandLabel* label);

  QString text(QAccessible::Text t) const override;
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override;

 private:
  CommandLabel* Label() const;
};

}  // namespace tessor::ui
