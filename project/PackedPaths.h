#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/packaging/PathList.h"

namespace tessor {

// A list of paths that does not change once made, kept as one block of bytes and the place of
// each path in it: a project of a million lines costs its own bytes and eight more a line,
// rather than an allocation for every path.
class PackedPaths final : public PathList {
 public:
  PackedPaths() = default;
  // The paths of a project text, split as DecodeProjectText splits them; the text itself is
  // kept. More lines than a list may hold throws EOutOfResources "Unable to insert a line";
  // out of memory, EOutOfMemory.
  static PackedPaths FromProjectText(std::string text);

  std::int32_t Count() const override { return static_cast<std::int32_t>(m_lines.size()); }
  // Throws EStringListError "List index out of bounds (<index>)".
  std::string PathAt(std::int32_t index) const override { return std::string(ViewAt(index)); }
  // The path's bytes, valid while the list lives. Throws as PathAt.
  std::string_view ViewAt(std::int32_t index) const;
  // It never changes.
  std::optional<std::uint64_t> Revision() const override { return 0; }
  std::vector<std::string> Paths() const;

 private:
  struct Line {
    std::uint32_t begin;
    std::uint32_t length;
  };

  std::string m_text;
  std::vector<Line> m_lines;
};

}  // namespace tessor
