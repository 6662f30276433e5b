#pragma once

#include <cstddef>
#include <vector>

#include "core/base/Sha256.h"

namespace tessor {

// An entry of the old sequence taken to be the same entry as one of the new.
struct AlignedPair {
  std::size_t oldIndex = 0;
  std::size_t newIndex = 0;

  bool operator==(const AlignedPair&) const = default;
};

// Pairs equal digests of two sequences, in order, keeping as many as reasonably can be: one
// file inserted or left out of a list shifts every later entry, and the pairs show the shift
// instead of a change at every position. Equal leading and trailing runs are paired first; what
// lies between goes to a shortest-edit search (Myers) while the edits stay within editBound;
// past that, digests found exactly once on each side anchor the pairing (their longest run in
// order), and the gaps between anchors are aligned the same way. Linear memory and close to
// linear time for a package of 100,000 entries with a few changes; a wholesale reshuffle costs
// the anchors' n log n. Returns the pairs in increasing order of both indices.
std::vector<AlignedPair> AlignDigests(const std::vector<Sha256Digest>& oldDigests,
                                      const std::vector<Sha256Digest>& newDigests,
                                      std::size_t editBound = 1000);

}  // namespace tessor
