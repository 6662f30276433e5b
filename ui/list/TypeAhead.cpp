#include "ui/list/TypeAhead.h"

namespace tessor::ui {

std::optional<int> TypeAhead::Type(const QString& text, std::int64_t nowMs,
                                   const TypeAheadRows& rows) {
  ForgetAfterPause(nowMs);
  m_prefix += text;
  return Match(rows);
}

std::optional<int> TypeAhead::Backspace(std::int64_t nowMs, const TypeAheadRows& rows) {
  ForgetAfterPause(nowMs);
  m_prefix.chop(1);
  return Match(rows);
}

void TypeAhead::ForgetAfterPause(std::int64_t nowMs) {
  if (m_lastKeyMs && nowMs - *m_lastKeyMs >= kPauseMs) {
    m_prefix.clear();
  }
  m_lastKeyMs = nowMs;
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
