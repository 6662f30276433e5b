#include "core/ahead/SpillBook.h"

#include <utility>

namespace tessor {

SpillRegion SpillBook::Place(std::size_t bytes) noexcept {
  const SpillRegion region{m_end, bytes};
  m_end += bytes;
  return region;
}

void SpillBook::GiveBack(const SpillRegion& region) noexcept {
  try {
    m_givenBack.push_back(region);
  } catch (...) {
    // The room stays taken until the file closes.
  }
}

std::vector<SpillRegion> SpillBook::TakeGivenBack() noexcept {
  return std::exchange(m_givenBack, {});
}

}  // namespace tessor
