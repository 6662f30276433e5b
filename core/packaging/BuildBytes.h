#pragma once

#include <cstdint>
#include <optional>

namespace tessor {

// How far a build has come in bytes of its sources, as it knows them at one moment. The sizes
// are those the build or its workers found when they looked at each source anyway, so telling
// them costs no look of its own; a source that is not a plain file (a FIFO, a device) counts
// what was read of it.
struct BuildBytes {
  // Tells one build from another, so that whoever times a build's pace keeps nested builds
  // apart.
  std::uint64_t build = 0;
  std::int32_t item = 0;  // the item in progress, from 0; itemCount once every item is done
  std::int32_t itemCount = 0;
  std::uint64_t itemDone = 0;   // of the item in progress
  std::uint64_t itemTotal = 0;  // its size as looked at; 0 for a source of no known size
  std::uint64_t buildDone = 0;  // of every item so far, the one in progress included
  // The sizes of all items together, once every one of them has been looked at.
  std::optional<std::uint64_t> buildTotal;
  bool ended = false;  // the build is over, however it ended

  bool operator==(const BuildBytes&) const = default;
};

}  // namespace tessor
