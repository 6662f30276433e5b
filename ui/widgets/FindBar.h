#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessor::ui {

// The bar under the file list that finds rows: a box for the text, the count of what it found
// ("12 of 431", "no match") and the buttons that tick the rows found and the rows whose files
// are missing. It only asks; the window decides what is found and ticks it. Enter asks for the
// next match and Shift+Enter for the one before.
class FindBar : public QWidget {
  Q_OBJECT

 public:
  // The bar's height in the layout.
  static constexpr int kHeight = 24;

  explicit FindBar(QWidget* parent = nullptr);

  QString Text() const;
  void SetCount(const QString& count);
  // Puts the keyboard in the box with its text selected, so typing replaces it.
  void FocusText();

  QLineEdit* TextBox() const { return m_text; }
  QLabel* CountLabel() const { return m_count; }
  QPushButton* TickAllButton() const { return m_tickAll; }
  QPushButton* TickMissingButton() const { return m_tickMissing; }

 signals:
  void textEdited(const QString& text);
  void nextAsked();
  void previousAsked();
  void tickAllAsked();
  void tickMissingAsked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* m_text;
  QLabel* m_count;
  QPushButton* m_tickAll;
  QPushButton* m_tickMissing;
};

}  // namespace tessor::ui
