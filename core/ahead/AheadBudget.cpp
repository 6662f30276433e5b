/*
 * Computes how much must come free, and releases a written record's bytes once.
 */
#include "core/ahead/AheadBudget.h"

#include <utility>

namespace tessor {

std::size_t AheadBudget::ShortOf(std::size_t bytes) const noexcept {
  // More than the limit may be held; plain unsigned subtraction would then wrap.
  const std::size_t room = m_held < m_limit ? m_limit - m_held : 0;
  return bytes > room ? bytes - room : 0;
}

bool AheadBudget::HandedOutWritten() noexcept {
  if (m_handedOut == 0) {
    return false;
  }
  m_held -= std::exchange(m_handedOut, 0);
  return true;
}

}  // namespace tessor
