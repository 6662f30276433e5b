#include "ui/widgets/PasswordBox.h"

#include <QEvent>
#include <algorithm>

namespace tessor::ui {
namespace {

std::u32string CodePoints(const QString& text) {
  const QList<uint> units = text.toUcs4();
  return std::u32string(units.begin(), units.end());
}

QString FromCodePoints(const std::u32string& codePoints) {
  return QString::fromUcs4(codePoints.data(), static_cast<qsizetype>(codePoints.size()));
}

}  // namespace

PasswordBox::PasswordBox(int maxCharacters, QChar maskCharacter, QWidget* parent)
    : QLineEdit(parent), m_maxCharacters(maxCharacters), m_maskCharacter(maskCharacter) {
  // A pasted text longer than this could never fit: the most UTF-16 units the limit can take.
  setMaxLength(2 * maxCharacters);
  setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                      Qt::ImhNoAutoUppercase);
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
  connect(this, &QLineEdit::textEdited, this, &PasswordBox::ApplyEdit);
}

QString PasswordBox::Password() const {
  return FromCodePoints(m_password);
}

void PasswordBox::SetPassword(const QString& password) {
  m_password = CodePoints(password);
  m_password.resize(std::min<std::size_t>(m_password.size(), m_maxCharacters));
  ShowMask(static_cast<int>(m_password.size()));
}

bool PasswordBox::event(QEvent* event) {
  // Every edit by the user comes from one of these events; what was selected just before it
  // tells which characters the edit replaced, as the mask itself cannot. Events sent while one
  // is handled (input method queries) must not move that snapshot past the edit.
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Drop:
      if (m_editEvents++ == 0) {
        m_before.length = static_cast<int>(text().size());
        m_before.selectionStart = hasSelectedText() ? selectionStart() : -1;
        m_before.selectionLength = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
      }
      break;
    default:
      return QLineEdit::event(event);
  }
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{m_editEvents};
  return QLineEdit::event(event);
}

void PasswordBox::ApplyEdit(const QString& mask) {
  // QLineEdit makes one edit at a time: it replaces the selection, or one run of characters
  // next to the cursor, by what was typed or pasted, and leaves the cursor after it.
  const int length = static_cast<int>(mask.size());
  const int cursor = cursorPosition();
  int start = 0;
  int removed = 0;
  int inserted = 0;
  if (m_before.selectionLength > 0) {
    start = m_before.selectionStart;
    removed = m_before.selectionLength;
    inserted = length - (m_before.length - removed);
  } else if (length >= m_before.length) {
    inserted = length - m_before.length;
    start = cursor - inserted;
  } else {
    removed = m_before.length - length;
    start = cursor;
  }
  start = std::clamp(start, 0, static_cast<int>(m_password.size()));
  removed = std::clamp(removed, 0, static_cast<int>(m_password.size()) - start);
  inserted = std::clamp(inserted, 0, length - start);

  std::u32string typed = CodePoints(mask.mid(start, inserted));
  m_password.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(removed));
  const std::size_t room = static_cast<std::size_t>(m_maxCharacters) - m_password.size();
  typed.resize(std::min(typed.size(), room));
  m_password.insert(static_cast<std::size_t>(start), typed);
  ShowMask(start + static_cast<int>(typed.size()));
}

void PasswordBox::ShowMask(int cursor) {
  // setText also forgets QLineEdit's undo history, which only knows the mask.
  setText(QString(static_cast<qsizetype>(m_password.size()), m_maskCharacter));
  setCursorPosition(cursor);
}

}  // namespace tessor::ui
