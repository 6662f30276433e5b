/*
 * Lays out the search box, count and buttons, and turns typing, clicks and Enter into signals for
 * the owner. The buttons and edits are connected straight to the bar's signals, while Enter is
 * caught by an event filter on the box. Results come back through SetCount, as the bar does no
 * searching itself.
 */
#include "ui/widgets/FindBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessor::ui {

FindBar::FindBar(QWidget* parent)
    : QWidget(parent),
      m_text(new QLineEdit(this)),
      m_count(new QLabel(this)),
      m_tickAll(new QPushButton(QStringLiteral("Tick all"), this)),
      m_tickMissing(new QPushButton(QStringLiteral("Tick missing"), this)) {
  resize(width(), kHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(6);
  m_text->setPlaceholderText(QStringLiteral("Find: text, or a glob such as *.png"));
  m_text->setAccessibleName(QStringLiteral("Find"));
  m_text->setAccessibleDescription(
      QStringLiteral("Text or glob to find in the list's paths; Enter or F3 finds the next, "
                     "Shift+F3 the one before, Esc closes"));
  m_count->setAccessibleName(QStringLiteral("Found"));
  m_count->setMinimumWidth(90);
  m_tickAll->setAccessibleName(QStringLiteral("Tick all"));
  m_tickAll->setToolTip(QStringLiteral("Tick every row found"));
  m_tickMissing->setAccessibleName(QStringLiteral("Tick missing"));
  m_tickMissing->setToolTip(
      QStringLiteral("Tick every listed file that is missing on disk (Ctrl+Shift+M)"));
  for (QPushButton* button : {m_tickAll, m_tickMissing}) {
    // In a dialog, an auto-default button could be pressed by Enter, which here belongs to the
    // search.
    button->setAutoDefault(false);
    // Tab still reaches the buttons, but a click on one leaves the keyboard in the box.
    button->setFocusPolicy(Qt::TabFocus);
  }
  layout->addWidget(m_text, 1);
  layout->addWidget(m_count);
  layout->addWidget(m_tickAll);
  layout->addWidget(m_tickMissing);
  // Giving the bar the focus puts it in the box.
  setFocusProxy(m_text);

  // textEdited is sent for the user's edits but not for setText, so text set by code starts no
  // search.
  connect(m_text, &QLineEdit::textEdited, this, &FindBar::textEdited);
  connect(m_tickAll, &QPushButton::clicked, this, &FindBar::tickAllAsked);
  connect(m_tickMissing, &QPushButton::clicked, this, &FindBar::tickMissingAsked);
  m_text->installEventFilter(this);
}

QString FindBar::Text() const {
  return m_text->text();
}

void FindBar::SetCount(const QString& count) {
  m_count->setText(count);
}

void FindBar::FocusText() {
  m_text->setFocus(Qt::ShortcutFocusReason);
  m_text->selectAll();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_text && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Key_Return is the main key and Key_Enter the one on the keypad; both count.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (key->modifiers().testFlag(Qt::ShiftModifier)) {
        emit previousAsked();
      } else {
        emit nextAsked();
      }
      // Returning true keeps the key from the line edit, so it is not handled a second time there;
      // other keys pass through.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tessor::ui
