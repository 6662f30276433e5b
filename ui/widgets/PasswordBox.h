#pragma once

#include <QLineEdit>
#include <QString>
#include <string>

namespace tessor::ui {

// A one-line password box that counts characters (code points), not UTF-16 units, as the
// command line does: it holds at most maxCharacters of them and shows one mask character for
// each, so a password of emoji is neither cut short nor shown twice as long.
//
// The box edits a string of mask characters, one per character of the password, and applies
// each edit the user makes to the password itself; QLineEdit's own password mode would mask and
// move the cursor per UTF-16 unit.
class PasswordBox : public QLineEdit {
  Q_OBJECT

 public:
  PasswordBox(int maxCharacters, QChar maskCharacter, QWidget* parent = nullptr);

  // The password as typed; the box's text() is the mask.
  QString Password() const;
  // Replaces the password; characters beyond the limit are dropped.
  void SetPassword(const QString& password);
  int MaxCharacters() const noexcept { return m_maxCharacters; }

 protected:
  bool event(QEvent* event) override;

 private:
  // Where the mask stood before the edit now being made.
  struct Before {
    int length = 0;
    int selectionStart = -1;
    int selectionLength = 0;
  };

  void ApplyEdit(const QString& mask);
  void ShowMask(int cursor);

  int m_maxCharacters;
  QChar m_maskCharacter;
  std::u32string m_password;
  Before m_before;
  int m_editEvents = 0;
};

}  // namespace tessor::ui
