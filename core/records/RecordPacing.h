#pragma once

#include <cstdint>

namespace tessor {

// Called between pieces of one record's work (a long source takes seconds): either may throw to
// stop it.
class RecordPacing {
 public:
  // Between pieces of a source read to find a record of the same bytes, where no share of the
  // work is known.
  virtual void BetweenPieces() = 0;
  // After each piece of a source read to be compressed, with how many of its bytes are in.
  virtual void SourceBytesTaken(std::uint64_t bytes) = 0;

 protected:
  ~RecordPacing() = default;
};

}  // namespace tessor
