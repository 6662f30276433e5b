#pragma once

#include <QAccessibleWidget>

namespace tessor::ui {

class FoldToggle;

// A fold toggle as a screen reader meets it: a button named for its section (the name the window
// gives it), expandable, and expanded or collapsed as the section is. Its toggle action folds or
// unfolds the section at once, as a click does.
class AccessibleFoldToggle : public QAccessibleWidget {
 public:
  explicit AccessibleFoldToggle(FoldToggle* toggle);

  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override;

 private:
  FoldToggle* Toggle() const;
};

}  // namespace tessor::ui
