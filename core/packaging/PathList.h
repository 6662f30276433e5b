#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessor {

// What a build reads of the file list. The list may change between two reads (the host lets
// other commands run during a build), so a path is returned by value.
class PathList {
 public:
  virtual ~PathList() = default;
  virtual std::int32_t Count() const = 0;
  // Throws EStringListError "List index out of bounds (<index>)" outside 0 .. Count() - 1.
  virtual std::string PathAt(std::int32_t index) const = 0;
  // A number that moves whenever a path or the count may have changed, so a reader that saw the
  // same number before may keep what it read then. nullopt when the list cannot tell: every
  // read may differ.
  virtual std::optional<std::uint64_t> Revision() const { return std::nullopt; }
};

}  // namespace tessor
