#pragma once

#include <QAccessibleWidget>

namespace tessor::ui {

class PasswordBox;

// The password box as a screen reader meets it: an editable password text that never gives away
// its text, not even the mask, whose length would tell the password's. It offers no text
// interface on purpose: the box's edits are reported as text events carrying the typed
// characters, and a bridge passes such events on only for an object with a text interface.
class AccessiblePasswordBox : public QAccessibleWidget {
 public:
  explicit AccessiblePasswordBox(PasswordBox* box);

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
};

}  // namespace tessor::ui
