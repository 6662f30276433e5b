#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "ui/base/Clock.h"

namespace tessor::ui {

// The texts searched: how many rows there are and the text of one. Texts are asked for from
// the first row on and only until one matches, so a long list is not copied at every key.
struct TypeAheadRows {
  int count = 0;
  std::function<QString(int row)> textAt;
};

// Keyboard search over a list's texts: characters typed less than kPause apart build one
// prefix, a longer pause starts a new one; the answer is the first row whose text begins with
// the prefix, ignoring case. Times are given by the caller, so a test controls the clock.
class TypeAhead {
 public:
  static constexpr std::chrono::milliseconds kPause{500};

  // Adds text to the prefix; the row to select, or nullopt when no row matches.
  std::optional<int> Type(const QString& text, SteadyTime now, const TypeAheadRows& rows);
  // Drops the prefix's last character; an empty prefix answers the first row (nullopt when
  // there are no rows).
  std::optional<int> Backspace(SteadyTime now, const TypeAheadRows& rows);

 private:
  void ForgetAfterPause(SteadyTime now);
  std::optional<int> Match(const TypeAheadRows& rows) const;

  QString m_prefix;
  std::optional<SteadyTime> m_lastKey;
};

}  // namespace tessor::ui
