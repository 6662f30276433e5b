#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/ahead/AheadRecord.h"
#include "core/ahead/SpillBook.h"

namespace tessor {

// One item offered to the workers. The plan keeps its state under the workers' lock; a worker
// making it reads abandoned and updates bytesDeflated without the lock, and owns record until
// it hands the record over.
struct AheadJob {
  // kUnsized: offered, not yet looked at; kSizing: a worker is looking at its file; kSpilling:
  // finished, its record on the way to the spill file.
  enum class State { kUnsized, kSizing, kQueued, kRunning, kDone, kSpilling, kFailed };

  std::int32_t index = 0;
  std::string path;
  std::uint64_t sizeBytes = 0;
  std::size_t needBytes = 0;      // AheadBytesFor its size
  std::size_t reservedBytes = 0;  // of the budget: while running its need, then its record's
  State state = State::kUnsized;
  bool urgent = false;  // its step waits for it
  // Replaced or forgotten while sizing, running or spilling: the worker stops at its next piece
  // and drops it.
  std::atomic<bool> abandoned{false};
  std::atomic<std::uint64_t> bytesDeflated{0};  // of the source, while it runs
  AheadRecord record;
  std::optional<SpillRegion> spilled;  // where its entry data waits, once chosen to go out

  bool Queued() const noexcept { return state == State::kQueued; }
  // A worker has it in hand: its step waits for the worker rather than doing it itself.
  bool InProgress() const noexcept { return state == State::kRunning || state == State::kSpilling; }
};

using AheadJobPointer = std::shared_ptr<AheadJob>;

}  // namespace tessor
