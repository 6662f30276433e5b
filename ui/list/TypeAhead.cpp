/*
 * Keeps the typed prefix and searches the rows from the top after each key, so a longer prefix can
 * move the answer further down.
 */
#include "ui/list/TypeAhead.h"

namespace tessor::ui {

std::optional<int> TypeAhead::Type(const QString& text, SteadyTime now, const TypeAheadRows& rows) {
  ForgetAfterPause(now);
  m_prefix += text;
  return Match(rows);
}

std::optional<int> TypeAhead::Backspace(SteadyTime now, const TypeAheadRows& rows) {
  ForgetAfterPause(now);
  m_prefix.chop(1);
  return Match(rows);
}

void TypeAhead::ForgetAfterPause(SteadyTime now) {
  // A gap of exactly 500 ms already starts anew; the first key has no earlier one to compare.
  if (m_lastKey && now - *m_lastKey >= kPause) {
    m_prefix.clear();
  }
  m_lastKey = now;
}

std::optional<int> TypeAhead::Match(const TypeAheadRows& rows) const {
  for (int row = 0; row < rows.count; ++row) {
    // An empty prefix begins every text, so it answers the first row.
    if (rows.textAt(row).startsWith(m_prefix, Qt::CaseInsensitive)) {
      return row;
    }
  }
  return std::nullopt;
}

}  // namespace tessor::ui
