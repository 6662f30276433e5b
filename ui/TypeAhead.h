#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tessor::ui {

// Keyboard search over a list's texts: characters typed less than kPauseMs apart build one
// prefix, a longer pause starts a new one; the answer is the first row whose text begins with
// the prefix, ignoring case. Times are given by the caller, so a test controls the clock.
class TypeAhead {
 public:
  static constexpr std::int64_t kPauseMs = 500;

  // Adds text to the prefix; the row to select, or nullopt when no row matches.
  std::optional<int> Type(const QString& text, std::int64_t nowMs, const QStringList& rows);
  // Drops the prefix's last character; an empty prefix answers the first row (nullopt when
  // there are no rows).
  std::optional<int> Backspace(std::int64_t nowMs, const QStringList& rows);

  const QString& Prefix() const noexcept { return m_prefix; }

 private:
  void ForgetAfterPause(std::int64_t nowMs);
  std::optional<int> Match(const QStringList& rows) const;

  QString m_prefix;
  std::optional<std::int64_t> m_lastKeyMs;
};

}  // namespace tessor::ui
