/*
 * Pairs up equal digests of an old and a new list, keeping order on both sides. Align strips the
 * common head and tail of a window, then tries ShortestEdit on the rest. When that needs too many
 * edits, AnchorOnUniqueDigests splits the window at digests unique to both sides and calls Align
 * on each gap. All of them append to m_pairs from front to back, so the result comes out sorted
 * without a final sort.
 */
#include "core/verify/DigestAlignment.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/base/OutOfMemoryBoundary.h"

namespace tessor {
namespace {

struct DigestHash {
  std::size_t operator()(const Sha256Digest& digest) const noexcept {
    // A digest's bytes are already evenly spread: its first word is as good a hash as any.
    std::size_t value = 0;
    // Copied rather than read through a cast pointer, which could break alignment and aliasing
    // rules.
    std::memcpy(&value, digest.data(), sizeof value);
    return value;
  }
};

// A half-open window [first, last) of each sequence.
struct Window {
  std::size_t oldFirst;
  std::size_t oldLast;
  std::size_t newFirst;
  std::size_t newLast;
};

class Aligner {
 public:
  Aligner(const std::vector<Sha256Digest>& oldDigests, const std::vector<Sha256Digest>& newDigests,
          std::size_t editBound)
      : m_old(oldDigests), m_new(newDigests), m_editBound(editBound) {}

  // Moves the pairs out, so one Aligner serves one run.
  std::vector<AlignedPair> Run() {
    Align({0, m_old.size(), 0, m_new.size()});
    return std::move(m_pairs);
  }

 private:
  // Appends the window's pairs in order: head, middle, tail. Callers must have appended everything
  // before the window already.
  void Align(Window window) {
    while (window.oldFirst < window.oldLast && window.newFirst < window.newLast &&
           m_old[window.oldFirst] == m_new[window.newFirst]) {
      m_pairs.push_back({window.oldFirst++, window.newFirst++});
    }
    std::size_t trailing = 0;
    // The count stops where the head ended, so no element is paired twice: old A A against new A
    // pairs (0, 0) and leaves trailing at 0.
    while (window.oldFirst < window.oldLast - trailing &&
           window.newFirst < window.newLast - trailing &&
           m_old[window.oldLast - trailing - 1] == m_new[window.newLast - trailing - 1]) {
      ++trailing;
    }
    window.oldLast -= trailing;
    window.newLast -= trailing;
    // With either side empty there is nothing left to pair. Otherwise the first digests differ, so
    // an editBound of 0 sends the window straight to the anchors.
    if (window.oldFirst < window.oldLast && window.newFirst < window.newLast &&
        !ShortestEdit(window)) {
      AnchorOnUniqueDigests(window);
    }
    // Held back until now so that the middle's pairs come before them.
    for (std::size_t i = 0; i < trailing; ++i) {
      m_pairs.push_back({window.oldLast + i, window.newLast + i});
    }
  }

  // Myers' greedy search for the fewest insertions and deletions, keeping each round's furthest
  // reach for the walk back. False, adding nothing, when more than editBound edits are needed.
  bool ShortestEdit(const Window& window) {
    const auto n = static_cast<std::ptrdiff_t>(window.oldLast - window.oldFirst);
    const auto m = static_cast<std::ptrdiff_t>(window.newLast - window.newFirst);
    // Deleting all n and inserting all m does always work, so n + m edits are enough: 3 old
    // against 2 new never need more than 5. The smaller limit also keeps the arrays small.
    const auto bound = static_cast<std::ptrdiff_t>(std::min<std::size_t>(
        m_editBound, window.oldLast - window.oldFirst + window.newLast - window.newFirst));
    const auto same = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
      return m_old[window.oldFirst + static_cast<std::size_t>(x)] ==
             m_new[window.newFirst + static_cast<std::size_t>(y)];
    };
    // Diagonal k is x - y and may be negative; a spare slot at each end lets k - 1 and k + 1 be
    // read unchecked. For bound 2, diagonals -3 to 3 map to slots 0 to 6.
    const std::ptrdiff_t offset = bound + 1;
    std::vector<std::ptrdiff_t> reach(static_cast<std::size_t>(2 * bound + 3), 0);
    const auto at = [&](std::vector<std::ptrdiff_t>& v, std::ptrdiff_t k) -> std::ptrdiff_t& {
      return v[static_cast<std::size_t>(k + offset)];
    };
    // Round d's reaches before it ran, for diagonals -d .. d only.
    std::vector<std::vector<std::ptrdiff_t>> rounds;
    for (std::ptrdiff_t d = 0; d <= bound; ++d) {
      // Saved before the round overwrites it, as WalkBack needs the values the choices were made
      // from. Round d copies 2d + 3 entries, so memory grows with the square of the edits.
      rounds.emplace_back(reach.begin() + (offset - d - 1), reach.begin() + (offset + d + 2));
      // Steps of 2 touch only diagonals of d's parity, so both neighbours still hold the previous
      // round's reach.
      for (std::ptrdiff_t k = -d; k <= d; k += 2) {
        // Coming from k + 1 keeps x and inserts a new element; coming from k - 1 skips an old one.
        // Round 0 reads the zero at diagonal 1 and so starts at x = 0, y = 0.
        std::ptrdiff_t x = (k == -d || (k != d && at(reach, k - 1) < at(reach, k + 1)))
                               ? at(reach, k + 1)
                               : at(reach, k - 1) + 1;
        std::ptrdiff_t y = x - k;
        while (x < n && y < m && same(x, y)) {
          ++x;
          ++y;
        }
        at(reach, k) = x;
        if (x >= n && y >= m) {
          WalkBack(window, rounds, n, m);
          return true;
        }
      }
    }
    return false;
  }

  // Retraces the search from the window's end, one round at a time, collecting the matched steps.
  void WalkBack(const Window& window, const std::vector<std::vector<std::ptrdiff_t>>& rounds,
                std::ptrdiff_t x, std::ptrdiff_t y) {
    std::vector<AlignedPair> found;
    for (auto d = static_cast<std::ptrdiff_t>(rounds.size()) - 1; d >= 0; --d) {
      const std::vector<std::ptrdiff_t>& before = rounds[static_cast<std::size_t>(d)];
      // rounds[d] holds diagonals -d-1 .. d+1.
      const auto reachOf = [&](std::ptrdiff_t k) {
        return before[static_cast<std::size_t>(k + d + 1)];
      };
      const std::ptrdiff_t k = x - y;
      // Must stay the same choice, ties included, as in ShortestEdit, or the walk leaves the path
      // that was found.
      const std::ptrdiff_t previousK =
          (k == -d || (k != d && reachOf(k - 1) < reachOf(k + 1))) ? k + 1 : k - 1;
      const std::ptrdiff_t previousX = reachOf(previousK);
      const std::ptrdiff_t previousY = previousX - previousK;
      // Undoes the run of matches that followed the round's edit; the edit itself yields no pair
      // and is skipped by the assignments below.
      while (x > previousX && y > previousY) {
        --x;
        --y;
        found.push_back({window.oldFirst + static_cast<std::size_t>(x),
                         window.newFirst + static_cast<std::size_t>(y)});
      }
      x = previousX;
      y = previousY;
    }
    // Found from back to front, hence appended in reverse.
    m_pairs.insert(m_pairs.end(), found.rbegin(), found.rend());
  }

  // Patience: digests found once in each window pair up; the longest run of them in order on
  // both sides anchors the alignment, and each gap between anchors is aligned on its own.
  void AnchorOnUniqueDigests(const Window& window) {
    // The indexes hold the last place seen, so they identify an element only where its count is 1.
    struct Seen {
      std::size_t oldCount = 0;
      std::size_t newCount = 0;
      std::size_t oldIndex = 0;
      std::size_t newIndex = 0;
    };
    std::unordered_map<Sha256Digest, Seen, DigestHash> seen;
    for (std::size_t i = window.oldFirst; i < window.oldLast; ++i) {
      Seen& entry = seen[m_old[i]];
      ++entry.oldCount;
      entry.oldIndex = i;
    }
    for (std::size_t j = window.newFirst; j < window.newLast; ++j) {
      // Looked up without inserting: a digest absent from the old window can't become an anchor.
      const auto found = seen.find(m_new[j]);
      if (found != seen.end()) {
        ++found->second.newCount;
        found->second.newIndex = j;
      }
    }
    std::vector<AlignedPair> unique;
    for (std::size_t i = window.oldFirst; i < window.oldLast; ++i) {
      const Seen& entry = seen[m_old[i]];
      // A repeated digest gives no clue which copy matches which. Old A B A against new B A leaves
      // only B, as (1, 0).
      if (entry.oldCount == 1 && entry.newCount == 1) {
        unique.push_back({i, entry.newIndex});
      }
    }
    const std::vector<AlignedPair> anchors = LongestRunInOrder(unique);
    if (anchors.empty()) {
      return;  // nothing in common worth pairing: all of it changed
    }
    std::size_t oldFrom = window.oldFirst;
    std::size_t newFrom = window.newFirst;
    for (const AlignedPair& anchor : anchors) {
      // The gap ends just before the anchor, so each recursive window is smaller than this one and
      // the recursion ends.
      Align({oldFrom, anchor.oldIndex, newFrom, anchor.newIndex});
      m_pairs.push_back(anchor);
      oldFrom = anchor.oldIndex + 1;
      newFrom = anchor.newIndex + 1;
    }
    // What follows the last anchor is a gap as well.
    Align({oldFrom, window.oldLast, newFrom, window.newLast});
  }

  // Of pairs in increasing old order, the longest run also increasing in new order.
  static std::vector<AlignedPair> LongestRunInOrder(const std::vector<AlignedPair>& pairs) {
    std::vector<std::size_t> tails;  // index into pairs of the smallest tail of each length
    std::vector<std::size_t> previous(pairs.size(), pairs.size());
    for (std::size_t p = 0; p < pairs.size(); ++p) {
      // The new indexes at the tails increase with length, which the binary search relies on. New
      // indexes 2, 0, 1 give tails 2, then 0, then 0 and 1, so the run is 0, 1.
      const auto place = std::lower_bound(
          tails.begin(), tails.end(), pairs[p].newIndex,
          [&](std::size_t tail, std::size_t newIndex) { return pairs[tail].newIndex < newIndex; });
      if (place != tails.begin()) {
        // Fixed at this moment: later replacements in tails don't disturb the chain. An element
        // that starts a run keeps pairs.size(), which stops the walk below.
        previous[p] = *(place - 1);
      }
      if (place == tails.end()) {
        tails.push_back(p);
      } else {
        *place = p;
      }
    }
    std::vector<AlignedPair> run;
    for (std::size_t p = tails.empty() ? pairs.size() : tails.back(); p < pairs.size();
         p = previous[p]) {
      run.push_back(pairs[p]);
    }
    std::reverse(run.begin(), run.end());
    return run;
  }

  const std::vector<Sha256Digest>& m_old;
  const std::vector<Sha256Digest>& m_new;
  // Applies to each window afresh, not to the alignment as a whole.
  std::size_t m_editBound;
  std::vector<AlignedPair> m_pairs;
};

}  // namespace

std::vector<AlignedPair> AlignDigests(const std::vector<Sha256Digest>& oldDigests,
                                      const std::vector<Sha256Digest>& newDigests,
                                      std::size_t editBound) {
  // The Aligner only refers to both lists and is gone before this call returns.
  return WithOutOfMemoryAsFailure([&] { return Aligner(oldDigests, newDigests, editBound).Run(); });
}

}  // namespace tessor
