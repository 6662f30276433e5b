#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tessor::ui {

// The texts searched: how many rows there are and the text of one. Texts are asked for from
// the first row on and only until one matches, so a long list is not copied at every key.
struct TypeAheadRows {
  int count = 0;
  std::function<QString(int row)> textAt;
};

// Keyboard search over a list's texts: characters typed less than kPauseMs apart build one
// prefix, a longer pause starts a new one; the answer is the first row whose text begins with
// the prefix, ignoring case. Times are given by the caller, so a test controls the clock.
class TypeAhead {
 public:
  static constexpr std::int64_t kPauseMs = 500;

  // Adds text to the prefix; the row to select, or nullopt when no row matches.
  std::optional<int> Type(const QString& text, std::int64_t nowMs, const TypeAheadRows& rows);
  // Drops the prefix's last character; an empty prefix answers the first row (nullopt when
  // there are no rows).
  std::optional<int> Backspace(std::int64_t nowMs, const TypeAheadRows& rows);

 private:
  void ForgetAfterPause(std::int64_t nowMs);
  std::optional<int> Match(const TypeAheadRows& rows) const;

  QString m_prefix;
  std::optional<std::int64_t> m_lastKeyMs;
};

}  // namespace tessor::ui
