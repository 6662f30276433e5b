#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "core/format/Compressor.h"
#include "core/source/SourcePieces.h"

namespace tessor {

// How much of the machine a build may use, and where it may keep things. With one worker every
// record is made at its item's step; with more, the other workers read and deflate later items
// meanwhile. The package is the same byte for byte either way.
struct BuildResources {
  unsigned workers = 1;
  // What records computed ahead (in progress or waiting to be written) may hold at most.
  std::size_t aheadBudgetBytes = std::size_t{256} << 20;
  // How many items past the current one are offered to the workers; all of them by default, so
  // that the workers plan over the whole list.
  std::int32_t lookAheadItems = std::numeric_limits<std::int32_t>::max();
  // How sources become records; the package is the same byte for byte for every worker count
  // with each of them.
  Compressor compressor = Compressor::kZlib;
  // The largest source a compressor that takes sources whole holds in memory; a larger one is
  // streamed (MethodFor). Its records differ, so the record cache keeps them apart.
  std::uint64_t largestWholeSource = kLargestWholeBufferSource;
  // The folder of record caches; unset, no cache is read or written. With it, the records of
  // sources whose bytes are unchanged are copied from the package being replaced (still the
  // very file the cache describes) instead of deflated: the same bytes, sooner.
  std::optional<std::string> recordCacheFolder;
  // Where a package that has to be written in place (its folder takes no new file) is built
  // first, to be copied over the previous package only once complete; unset, it is written in
  // place.
  std::optional<std::string> spareFolder;
  // Sources larger than this are read and deflated on a thread of their own, so whatever steps
  // the build (a window's event loop) stays free meanwhile; smaller ones are done at their step.
  std::uint64_t inlineItemBytes = kSourcePieceBytes;
  // A listed file found missing at its step ends the build as failed (EFOpenError naming its
  // entry and row) instead of being left out, so the previous package stays: for front ends
  // that promise a package holding every listed file or none.
  bool missingItemsFail = false;
  // Paces the news of a long item's progress; unset, the steady clock.
  std::function<std::chrono::steady_clock::time_point()> clock;
};

}  // namespace tessor
