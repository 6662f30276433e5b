#pragma once

#include <cstddef>

namespace tessor {

// The memory that work done ahead may hold: what items in progress reserved, the finished
// records waiting for their steps, and the record the last step took out, which the build holds
// until it is written by its next step. Counts only; whoever holds the bytes says when they come
// and go.
class AheadBudget {
 public:
  explicit AheadBudget(std::size_t limitBytes) noexcept : m_limit(limitBytes) {}

  std::size_t Limit() const noexcept { return m_limit; }
  std::size_t Held() const noexcept { return m_held; }
  // Whether bytes more may be held now.
  bool Fits(std::size_t bytes) const noexcept { return m_held + bytes <= m_limit; }
  // How much has to come free before bytes fit; all of them while more than the limit is held,
  // as it is while a record read back from disk waits to be written.
  std::size_t ShortOf(std::size_t bytes) const noexcept;

  void Hold(std::size_t bytes) noexcept { m_held += bytes; }
  void Free(std::size_t bytes) noexcept { m_held -= bytes; }

  // Of what is held, the finished records waiting in memory: what a spill could free.
  std::size_t Waiting() const noexcept { return m_waiting; }
  void StartWaiting(std::size_t bytes) noexcept { m_waiting += bytes; }
  void StopWaiting(std::size_t bytes) noexcept { m_waiting -= bytes; }

  // Of what is held, bytes belong to the record a step just took out.
  void HandOut(std::size_t bytes) noexcept { m_handedOut = bytes; }
  std::size_t HandedOut() const noexcept { return m_handedOut; }
  // The next step has begun: the record handed out before is written, its bytes are free.
  // Whether any came free.
  bool HandedOutWritten() noexcept;

 private:
  const std::size_t m_limit;
  std::size_t m_held = 0;
  std::size_t m_waiting = 0;
  std::size_t m_handedOut = 0;
};

}  // namespace tessor
