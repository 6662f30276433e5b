/*
 * Splits a project text once into offset and length pairs, then serves lookups by cutting views
 * out of the kept text, so a path is copied only when a caller wants its own string.
 */
#include "project/PackedPaths.h"

#include <limits>
#include <utility>

#include "core/base/Errors.h"
#include "core/base/OutOfMemoryBoundary.h"
#include "project/ProjectText.h"

namespace tessor {

PackedPaths PackedPaths::FromProjectText(std::string text) {
  return WithOutOfMemoryAsFailure([&] {
    PackedPaths packed;
    // Lines and their bytes both fit 32 bits: a project is at most 2 GiB.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw EOutOfResources(kInsertLineMessage);
    }
    constexpr auto kMostLines = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    const std::string_view lines = ProjectTextBeforeZero(text);
    ForEachProjectLine(lines, 0, lines.size(), [&](std::size_t begin, std::size_t end) {
      // Tested before the push, so the number of lines stays within the std::int32_t that Count
      // casts to.
      if (packed.m_lines.size() == kMostLines) {
        throw EOutOfResources(kInsertLineMessage);
      }
      packed.m_lines.push_back(
          {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin)});
    });
    // Growth by push_back can leave spare room, which a list that never changes would hold for its
    // whole life.
    packed.m_lines.shrink_to_fit();
    // Moved only after the split, because lines is a view into text. The pairs hold offsets, not
    // pointers, so they stay right even if the move puts the bytes at another address.
    packed.m_text = std::move(text);
    return packed;
  });
}

std::string_view PackedPaths::ViewAt(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_lines.size()) {
    throw EStringListError(ListIndexOutOfBoundsMessage(index));
  }
  const Line line = m_lines[static_cast<std::size_t>(index)];
  return std::string_view(m_text).substr(line.begin, line.length);
}

std::vector<std::string> PackedPaths::Paths() const {
  std::vector<std::string> paths;
  paths.reserve(m_lines.size());
  for (const Line& line : m_lines) {
    paths.emplace_back(std::string_view(m_text).substr(line.begin, line.length));
  }
  return paths;
}

}  // namespace tessor
